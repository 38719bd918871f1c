#pragma once

#include <string>

#include "plat/sys/File.h"
#include "plat/sys/Result.h"

namespace plat {

// A new file written under a temporary name beside its target and renamed over the target
// once whole: whoever opens or starts the target meets the old file or the whole new one,
// never a half-written one, and a program running from the old file keeps it. Dropped before
// Commit, the temporary file is removed.
class PendingFile {
public:
    // A link at the target is replaced, never followed.
    static Result<PendingFile> Create(const std::string& target, unsigned mode = 0666);

    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    File& Stream() { return file_; }
    // The temporary file's path: times and permissions go on it before Commit.
    const std::string& Path() const { return path_; }
    const std::string& Target() const { return target_; }
    // Closes the file and puts it in place of the target.
    Status Commit();

private:
    PendingFile(std::string target, std::string path, File file);
    void Discard();

    std::string target_;
    std::string path_;
    File file_;
};

// A symbolic link to `linkText` put in place of `target` the same way: made under a temporary
// name and renamed over whatever file or link is there (a folder there stays and fails it).
Status PlaceLink(const std::string& target, const std::string& linkText);

}  // namespace plat
