#pragma once
// What the fuzz targets that go through files share: a private scratch folder in memory where
// the system has one, and a file that lives in memory only, rewritten for every input.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// A folder of our own for one input, on /dev/shm when it exists so that every write stays in
// memory. It goes with the input (libFuzzer ends a process without running exit handlers, so
// a folder kept for the whole process would stay behind); every input of a process gets the
// same name, so that paths made from it stay valid for the whole run.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // A name taken by someone else between two inputs is refused, never shared.
        if (::mkdir(Name().c_str(), 0700) != 0)
            std::abort();
    }
    ~ScratchFolder() { std::filesystem::remove_all(Name()); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    static const std::filesystem::path& Name()
    {
        static const std::filesystem::path name = [] {
            const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                                   ? std::filesystem::path("/dev/shm")
                                                   : std::filesystem::temp_directory_path();
            std::string pattern = (base / "talven-fuzz-XXXXXX").string();
            if (!::mkdtemp(pattern.data()) || ::rmdir(pattern.c_str()) != 0)
                std::abort();
            return std::filesystem::path(pattern);
        }();
        return name;
    }
    const std::filesystem::path& Path() const { return Name(); }
};

// A memfd that code reading by path opens as "/proc/self/fd/N": a regular file without a
// directory entry, so nothing reaches a disk.
class MemoryFile {
public:
    MemoryFile() : fd_(::memfd_create("talven-fuzz", 0))
    {
        if (fd_ < 0)
            std::abort();
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    void Assign(const void* data, std::size_t size) const
    {
        if (::ftruncate(fd_, 0) != 0 || (size > 0 && ::pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size)))
            std::abort();
    }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

// True when `path` names something inside `folder` (both made absolute and normal).
inline bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const auto relative = std::filesystem::weakly_canonical(path).lexically_relative(std::filesystem::weakly_canonical(folder));
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace fuzz
