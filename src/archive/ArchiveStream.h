#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <minizip/ioapi.h>

#include "plat/sys/File.h"

// The bytes minizip reads an archive from: an open file or a block of memory. It keeps
// whether a read really failed, so that a failing disk is told apart from a damaged archive.
class ArchiveStream {
public:
    explicit ArchiveStream(plat::File file);
    // `size` bytes of `file` from `offset` on, each stored XOR-ed with `mask` (0: plain).
    ArchiveStream(plat::File file, std::uint64_t offset, std::uint64_t size, std::uint8_t mask);
    // The bytes must outlive the stream.
    ArchiveStream(const void* data, std::size_t size);
    ArchiveStream(const ArchiveStream&) = delete;
    ArchiveStream& operator=(const ArchiveStream&) = delete;

    // Callbacks for unzOpen2_64 that read through this object.
    zlib_filefunc64_def Callbacks();

    bool ReadFailed() const { return readFailed_; }
    // Reads up to `size` bytes at `offset` from the file or the memory block.
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size);

private:
    // minizip reads the directory and the headers a byte or a field at a time: small reads
    // from a file are served from a window read ahead, not by a system call each.
    static constexpr std::size_t kWindowSize = 16 * 1024;
    std::size_t ReadFromWindow(std::uint64_t offset, void* buffer, std::size_t count);
    std::int64_t ReadFile(std::uint64_t offset, void* buffer, std::size_t count);

    std::size_t Read(void* buffer, std::size_t size);
    bool Seek(std::uint64_t offset, int origin);

    static voidpf OpenCallback(voidpf opaque, const void* name, int mode);
    static uLong ReadCallback(voidpf opaque, voidpf stream, void* buffer, uLong size);
    static uLong WriteCallback(voidpf opaque, voidpf stream, const void* buffer, uLong size);
    static ZPOS64_T TellCallback(voidpf opaque, voidpf stream);
    static long SeekCallback(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin);
    static int CloseCallback(voidpf opaque, voidpf stream);
    static int ErrorCallback(voidpf opaque, voidpf stream);

    plat::File file_;
    std::uint64_t base_ = 0;
    std::uint8_t mask_ = 0;
    const std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    bool readFailed_ = false;
    std::vector<std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;
};
