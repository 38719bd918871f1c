/*
 * Writes a replacement file under a random hidden name beside its target, then renames it over the
 * target. Create retries names that already exist. Commit closes the stream before the rename.
 * Discard, which the destructor and move assignment call, closes the file and deletes the
 * temporary path while path_ is set. Commit clears path_ after a successful rename, which leaves
 * the object spent. PlaceLink takes the same name-then-rename steps for symbolic links.
 */
#include "plat/sys/PendingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <unistd.h>

#include "plat/sys/FileAttributes.h"
#include "plat/sys/Random.h"

namespace plat {
namespace {

constexpr int kNameAttempts = 100;

// ".<file name>.<8 random hex digits>" in the target's folder: the same file system, so the
// rename is atomic, and a hidden name that no archive entry or package file uses.
std::string TemporaryName(const std::string& target)
{
    const auto slash = target.rfind('/');
    // For "/a/b.txt" the folder is "/a/" and the name "b.txt", giving a path such as
    // "/a/.b.txt.0000002a"; a target without a slash gets its temporary file in the current
    // folder.
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::uint32_t unique = 0;
    if (!FillRandom(&unique, sizeof unique))
        unique = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&unique));
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", unique);
    return folder + "." + name + suffix;
}

}  // namespace

Result<PendingFile> PendingFile::Create(const std::string& target, unsigned mode)
{
    // An empty target or one ending in "/" would leave the hidden name with an empty file part.
    if (target.empty() || target.back() == '/')
        return Result<PendingFile>::Failure("not a file name: " + target);
    std::string reason;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string path = TemporaryName(target);
        auto file = File::CreateNew(path, mode);
        if (file)
            return PendingFile(target, std::move(path), std::move(*file));
        // Only a name clash is worth another random name; any other error ends the attempts at
        // once.
        if (errno != EEXIST)
            return Result<PendingFile>::Failure(file.Error());
        reason = file.Error();
    }
    // After every attempt clashed, the last clash's error is the reason given.
    return Result<PendingFile>::Failure(reason);
}

PendingFile::PendingFile(std::string target, std::string path, File file)
    : target_(std::move(target)), path_(std::move(path)), file_(std::move(file))
{
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : target_(std::move(other.target_)), path_(std::exchange(other.path_, {})), file_(std::move(other.file_))
{
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept
{
    if (this != &other) {
        Discard();
        target_ = std::move(other.target_);
        path_ = std::exchange(other.path_, {});
        file_ = std::move(other.file_);
    }
    return *this;
}

PendingFile::~PendingFile()
{
    Discard();
}

void PendingFile::Discard()
{
    file_.Close();
    if (!path_.empty())
        DeleteFile(path_);
    path_.clear();
}

Status PendingFile::Commit()
{
    if (path_.empty())
        return Status::Failure("nothing to put in place at " + target_);
    // A failed close leaves the written contents in doubt, so the temporary file is deleted and
    // the target keeps its old file.
    if (!file_.Close()) {
        // The reason is read before Discard, whose own calls may change errno.
        const std::string reason = std::strerror(errno);
        Discard();
        return Status::Failure("cannot write " + target_ + ": " + reason);
    }
    if (std::rename(path_.c_str(), target_.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        Discard();
        return Status::Failure("cannot put " + target_ + " in place: " + reason);
    }
    // With path_ empty the destructor deletes nothing, and a second Commit fails with "nothing to
    // put in place".
    path_.clear();
    return {};
}

Status PlaceLink(const std::string& target, const std::string& linkText)
{
    if (target.empty() || target.back() == '/')
        return Status::Failure("not a file name: " + target);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string path = TemporaryName(target);
        // symlink never overwrites: a taken temporary name fails with EEXIST and the next attempt
        // draws another.
        if (symlink(linkText.c_str(), path.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            return Status::Failure("cannot make the link " + target + ": " + std::strerror(errno));
        }
        if (std::rename(path.c_str(), target.c_str()) != 0) {
            const std::string reason = std::strerror(errno);
            // The temporary link is removed so that no hidden entry stays beside the target.
            unlink(path.c_str());
            return Status::Failure("cannot put the link " + target + " in place: " + reason);
        }
        return {};
    }
    return Status::Failure("cannot make the link " + target + ": no free temporary name");
}

}  // namespace plat
