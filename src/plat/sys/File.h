#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plat/sys/Result.h"

namespace plat {

// An open file, closed when the object goes away.
class File {
public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    static Result<File> OpenRead(const std::string& path);
    // As OpenRead, but a link at `path` is refused rather than followed.
    static Result<File> OpenReadNotLink(const std::string& path);
    // Creates a new file in place of any existing one; a link at `path` is replaced, never followed.
    static Result<File> Create(const std::string& path, unsigned mode = 0666);
    // Creates a new file only where nothing exists yet; on failure errno holds the reason
    // (EEXIST when something is there).
    static Result<File> CreateNew(const std::string& path, unsigned mode = 0666);
    // A second descriptor for the open file `fd`; the two share one file position.
    static Result<File> Duplicate(int fd);

    bool IsOpen() const { return fd_ >= 0; }
    // Reads up to `size` bytes; 0 at the end of the file, -1 on an error.
    std::int64_t Read(void* buffer, std::size_t size);
    // Reads exactly `size` bytes unless the file ends first; returns the count read or -1.
    std::int64_t ReadFull(void* buffer, std::size_t size);
    // Reads up to `size` bytes at `offset` without moving the file position; -1 on an error.
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t size);
    bool WriteAll(const void* data, std::size_t size);
    bool Seek(std::int64_t offset);
    std::int64_t Position() const;
    std::int64_t Size() const;
    // Makes what was written durable before a rename puts the file in place.
    bool Sync();
    // Closes and reports whether everything written reached the file system.
    bool Close();
    int Handle() const { return fd_; }

private:
    explicit File(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace plat
