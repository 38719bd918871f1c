/*
 * Checks the folder helpers: EnsurePrivateFolder makes a folder, or tightens an existing one, to
 * owner-only rights, and refuses links, files and other users' folders; TempFolder and
 * AppDataFolder end in '/'; MakeTempFile makes new empty files with distinct names; CreateFolders
 * makes every level. The second group checks ProcessTempFolder, a "run-<pid>" folder held by an
 * flock, whose making sweeps away the folders of processes that no longer hold their lock.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <regex>
#include <set>

#include "plat/sys/Folders.h"
#include "plat/sys/ProcessTempFolder.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(FoldersTest, PrivateFolderIsMadeAndTightened)
{
    test::ScratchFolder scratch;
    const std::string fresh = scratch.Path() + "fresh";
    ASSERT_TRUE(plat::EnsurePrivateFolder(fresh));
    // Masking with perms::all compares only the permission bits, expecting 0700.
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all, fs::perms::owner_all);

    const std::string loose = scratch.Folder("loose");
    fs::permissions(loose, fs::perms(0777));
    // Folder returns the path with a trailing slash; it is dropped here, and the existing 0777
    // folder must come back tightened.
    ASSERT_TRUE(plat::EnsurePrivateFolder(loose.substr(0, loose.size() - 1)));
    EXPECT_EQ(fs::status(loose).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(FoldersTest, PrivateFolderRefusesLinksAndFiles)
{
    test::ScratchFolder scratch;
    const std::string target = scratch.Folder("target");
    const std::string link = scratch.Path() + "link";
    fs::create_directory_symlink(target, link);
    // The refusal's error must say that the path is a link.
    const auto refused = plat::EnsurePrivateFolder(link);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.Error().find("link"), std::string::npos);
    EXPECT_FALSE(plat::EnsurePrivateFolder(scratch.Write("file", "x")));
}

TEST(FoldersTest, PrivateFolderRefusesAnotherUsersFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder away";
    test::ScratchFolder scratch;
    const std::string folder = scratch.Folder("theirs");
    // Giving the folder to another user and group needs root, and EnsurePrivateFolder must then
    // refuse it rather than take it over.
    ASSERT_EQ(::chown(folder.c_str(), 12345, 12345), 0);
    EXPECT_FALSE(plat::EnsurePrivateFolder(folder.substr(0, folder.size() - 1)));
}

TEST(FoldersTest, TempFolderIsPrivateAndEndsWithSlash)
{
    const std::string& folder = plat::TempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    struct stat info {};
    // lstat on the path without its slash, so a symbolic link would not count as a directory.
    ASSERT_EQ(::lstat(folder.substr(0, folder.size() - 1).c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, ::geteuid());
    // No group or other permission bits.
    EXPECT_EQ(info.st_mode & 077, 0u);
    EXPECT_EQ(plat::AppDataFolder().back(), '/');
    EXPECT_TRUE(fs::is_directory(plat::AppDataFolder()));
}

TEST(FoldersTest, TempFilesAreNewEmptyAndNamedByPrefix)
{
    test::ScratchFolder scratch;
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        // Only the prefix's first three characters are kept: "macro" gives "mac", hex digits and
        // ".tmp"; all 50 names must differ.
        auto path = plat::MakeTempFile(scratch.Path(), "macro");
        ASSERT_TRUE(path) << path.Error();
        const std::string name = fs::path(*path).filename();
        EXPECT_TRUE(std::regex_match(name, std::regex("mac[0-9a-f]+\\.tmp"))) << name;
        EXPECT_EQ(fs::file_size(*path), 0u);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 50u);

    auto unprefixed = plat::MakeTempFile(scratch.Path(), "");
    ASSERT_TRUE(unprefixed);
    EXPECT_TRUE(std::regex_match(fs::path(*unprefixed).filename().string(), std::regex("[0-9a-f]+\\.tmp")));
    EXPECT_FALSE(plat::MakeTempFile(scratch.Path() + "missing/", "x"));
}

TEST(FoldersTest, CreateFoldersMakesEveryLevel)
{
    test::ScratchFolder scratch;
    EXPECT_TRUE(plat::CreateFolders(scratch.Path() + "a/b/c/"));
    EXPECT_TRUE(fs::is_directory(scratch.Path() + "a/b/c"));
    EXPECT_TRUE(plat::CreateFolders(scratch.Path() + "a/b"));
    // A file on the path makes the creation fail.
    EXPECT_FALSE(plat::CreateFolders(scratch.Write("file", "x") + "/below"));
}

}  // namespace

namespace {

// An abandoned folder with contents, locked by no one, and a living folder locked by a child are
// set up; making this process's folder must remove the first and keep the second.
TEST(ProcessTempFolderTest, EachProcessHasItsOwnAndTheFoldersOfGoneProcessesGo)
{
    const std::string parent = plat::TempFolder();
    const std::string abandoned = parent + "run-abandoned-" + std::to_string(::getpid());
    const std::string living = parent + "run-living-" + std::to_string(::getpid());
    ASSERT_TRUE(fs::create_directories(abandoned + "/inner"));
    ASSERT_TRUE(fs::create_directory(living));
    // The living folder's process: a child that holds its lock until it is killed.
    int ready[2];
    // The pipe makes the parent wait until the child holds its lock; otherwise the sweep could run
    // first and delete the living folder.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = ::open(living.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            ::_exit(1);
        [[maybe_unused]] const ssize_t written = ::write(ready[1], "x", 1);
        // The child waits until SIGKILL, so its lock lasts until it dies.
        for (;;)
            ::pause();
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    // The first call makes "run-<pid>/" and sweeps; the second returns the same path without
    // remaking it.
    const std::string ours = plat::ProcessTempFolder();
    EXPECT_EQ(ours, parent + "run-" + std::to_string(::getpid()) + "/");
    EXPECT_EQ(plat::ProcessTempFolder(), ours) << "made once";
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(living));
    // Another process's sweep finds ours taken.
    const int fd = ::open(ours.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // flock locks belong to open file descriptions, so a second description of our held folder
    // cannot get the exclusive lock, just as another process's sweep cannot.
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);

    // No sweep runs again, so the living folder is removed by hand once its holder is killed and
    // reaped.
    plat::RemoveProcessTempFolder();
    EXPECT_FALSE(fs::exists(ours));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    fs::remove_all(living);
}

}  // namespace
