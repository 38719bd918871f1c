/*
 * Tests PendingFile, which writes a new version of a file beside its target and puts it in place
 * only on Commit, and CopyFile, which copies by the same route. Data flows from Create, given the
 * target path and an optional mode, through Stream().WriteAll to Commit. Dropping an uncommitted
 * object removes its temporary file. The checks show that Commit replaces the directory entry by a
 * rename, so readers that opened the old file keep the old bytes and a symbolic link at the target
 * is replaced rather than followed. A failure leaves no stray file and gives an error text naming
 * its cause.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "plat/sys/FileAttributes.h"
#include "plat/sys/PendingFile.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Sorted names of a folder's entries, used to prove that no temporary file is left behind.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Write(plat::PendingFile& file, const std::string& text)
{
    // WriteAll returns false unless every byte was written.
    return file.Stream().WriteAll(text.data(), text.size());
}

TEST(PendingFileTest, TargetIsReplacedWholeOnlyOnCommit)
{
    test::ScratchFolder scratch;
    const std::string target = scratch.Write("Morvane.exe", "old");
    // A program running from the old file keeps reading the old bytes.
    std::ifstream running(target, std::ios::binary);

    auto pending = plat::PendingFile::Create(target, 0755);
    ASSERT_TRUE(pending) << pending.Error();
    ASSERT_TRUE(Write(*pending, "new engine"));
    EXPECT_EQ(test::ReadFileText(target), "old") << "nothing shows before the commit";
    // The temporary file sits in the target's own folder, since a rename replaces a file in one
    // step only within one file system.
    EXPECT_EQ(fs::path(pending->Path()).parent_path(), fs::path(target).parent_path());
    ASSERT_TRUE(pending->Commit());

    EXPECT_EQ(test::ReadFileText(target), "new engine");
    // The stream opened before Commit still reads "old", because the old file lives on as long as
    // it is open.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(running), {}), "old");
    // The mode 0755 given to Create reaches the new file, so it keeps its owner execute bit.
    EXPECT_NE(fs::status(target).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(Names(scratch.Path()), std::vector<std::string> {"Morvane.exe"});
}

TEST(PendingFileTest, DroppedWithoutCommitLeavesNothing)
{
    test::ScratchFolder scratch;
    const std::string target = scratch.Write("kept", "old");
    {
        // No mode is passed here, so Create uses its default.
        auto pending = plat::PendingFile::Create(target);
        ASSERT_TRUE(pending);
        ASSERT_TRUE(Write(*pending, "half"));
    }
    // Leaving scope without Commit keeps the target and removes the half-written temporary file.
    EXPECT_EQ(test::ReadFileText(target), "old");
    EXPECT_EQ(Names(scratch.Path()), std::vector<std::string> {"kept"});
}

TEST(PendingFileTest, LinkAtTheTargetIsReplacedNotFollowed)
{
    test::ScratchFolder scratch;
    const std::string victim = scratch.Write("victim", "keep me");
    fs::create_symlink(victim, scratch.Path() + "target");
    auto pending = plat::PendingFile::Create(scratch.Path() + "target");
    ASSERT_TRUE(pending && Write(*pending, "new") && pending->Commit());
    // The link itself is replaced by a regular file, and the file it pointed to keeps its
    // contents.
    EXPECT_FALSE(fs::is_symlink(scratch.Path() + "target"));
    EXPECT_EQ(test::ReadFileText(scratch.Path() + "target"), "new");
    EXPECT_EQ(test::ReadFileText(victim), "keep me");
}

TEST(PendingFileTest, FailuresSayWhy)
{
    test::ScratchFolder scratch;
    const auto missingFolder = plat::PendingFile::Create(scratch.Path() + "missing/file");
    ASSERT_FALSE(missingFolder);
    // The error names the folder that is missing.
    EXPECT_NE(missingFolder.Error().find("missing"), std::string::npos) << missingFolder.Error();

    // A folder stands where the file should go: the rename fails and the folder stays.
    fs::create_directory(scratch.Path() + "folder");
    auto pending = plat::PendingFile::Create(scratch.Path() + "folder");
    ASSERT_TRUE(pending);
    // Create succeeds even with a folder at the target; only Commit fails, since a rename cannot
    // put a file over a directory.
    const plat::Status committed = pending->Commit();
    ASSERT_FALSE(committed);
    EXPECT_NE(committed.Error().find("cannot put"), std::string::npos) << committed.Error();
    EXPECT_TRUE(fs::is_directory(scratch.Path() + "folder"));
    // The temporary file is gone after the failed commit, too.
    EXPECT_EQ(Names(scratch.Path()), std::vector<std::string> {"folder"});
}

TEST(PendingFileTest, CopyGoesThroughAPendingFile)
{
    test::ScratchFolder scratch;
    // A 200000-byte source checks that a larger copy arrives in full.
    const std::string source = scratch.Write("uservar.ini", std::string(200000, 'v'));
    const std::string target = scratch.Write("renamed.ini", "old");
    ASSERT_TRUE(plat::CopyFile(source, target));
    EXPECT_EQ(test::ReadFileText(target), test::ReadFileText(source));
    EXPECT_EQ(Names(scratch.Path()), (std::vector<std::string> {"renamed.ini", "uservar.ini"}));
    // A missing source fails the copy and leaves the target as the previous copy made it.
    EXPECT_FALSE(plat::CopyFile(scratch.Path() + "missing", target));
    EXPECT_EQ(test::ReadFileText(target), test::ReadFileText(source));
}

}  // namespace
