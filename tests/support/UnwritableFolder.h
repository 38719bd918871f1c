#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace test {

// Makes `folder` take no new files from this process, whoever it runs as, for the object's
// life: an ordinary user loses the write permission; root, whom permissions do not stop,
// gets a read-only bind mount of the folder in a mount namespace of the calling thread's
// own. Holds() is false when neither could be done.
class UnwritableFolder {
public:
    explicit UnwritableFolder(std::string folder) : folder_(std::move(folder))
    {
        if (::geteuid() != 0) {
            struct stat info {};
            holds_ = ::stat(folder_.c_str(), &info) == 0 && ::chmod(folder_.c_str(), 0500) == 0;
            mode_ = info.st_mode & 07777;
            return;
        }
        mounted_ = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) == 0;
        holds_ = mounted_ &&
                 ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~UnwritableFolder()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
        else if (holds_)
            ::chmod(folder_.c_str(), mode_);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    bool Holds() const { return holds_; }

private:
    std::string folder_;
    bool holds_ = false;
    bool mounted_ = false;
    mode_t mode_ = 0700;
};

}  // namespace test
