/*
 * Runs the built talven-standalone binary with --version in a cleared environment, with its cache
 * under XDG_CACHE_HOME and its temporary files under TMPDIR. The tests then read its output, its
 * log and the runtime folders it leaves. Start runs the program once, Log gathers the files of
 * VornLog in the temp folder, Runtimes lists the runtime folders in the cache, and Expected gives
 * the plain talven binary's answer to compare against.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// TALVEN_BINARY_DIR comes from the build and names where the built binaries are.
const std::string kBin = std::string(TALVEN_BINARY_DIR) + "/bin/";

// talven-standalone as a user starts it, asked for its version: the start-up program finds
// or unpacks the runtime, then the host answers from it.
class StandaloneTest : public ::testing::Test {
protected:
    struct Outcome {
        int status = -1;
        std::string out;
        std::string err;
    };

    // Replaces the temp folder's permissions with owner-only ones. temp_ is already filled in when
    // this body runs, because scratch_ is declared before it.
    StandaloneTest() { fs::permissions(temp_, fs::perms::owner_all, fs::perm_options::replace); }

    Outcome Start(const std::string& cacheHome) const
    {
        const std::string out = scratch_.Path() + "out";
        const std::string err = scratch_.Path() + "err";
        // env -i drops the caller's environment, so only the four variables given here reach the
        // program.
        const int status = test::Run("env -i PATH=/usr/bin:/bin HOME=" + test::Quoted(scratch_.Path() + "home") +
                                     " TMPDIR=" + test::Quoted(temp_) + " XDG_CACHE_HOME=" + test::Quoted(cacheHome) +
                                     " " + test::Quoted(kBin + "talven-standalone") + " --version >" +
                                     test::Quoted(out) + " 2>" + test::Quoted(err));
        return {status, test::ReadFileText(out), test::ReadFileText(err)};
    }

    std::string Log() const
    {
        std::string text;
        std::error_code ignored;
        // An absent log folder gives empty text.
        for (const auto& entry : fs::directory_iterator(temp_ + "VornLog", ignored))
            text += test::ReadFileText(entry.path());
        return text;
    }

    std::vector<fs::path> Runtimes(const std::string& cacheHome) const
    {
        std::vector<fs::path> found;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(cacheHome + "/talven", ignored)) {
            if (entry.path().filename() != "runtime.lock")
                found.push_back(entry.path());
        }
        return found;
    }

    test::ScratchFolder scratch_;
    std::string temp_ = scratch_.Folder("temp");
};

std::string Expected()
{
    test::ScratchFolder scratch;
    // Each call runs the plain binary again, in a scratch folder of its own.
    test::Run(test::Quoted(kBin + "talven") + " --version >" + test::Quoted(scratch.Path() + "v"));
    return test::ReadFileText(scratch.Path() + "v");
}

TEST_F(StandaloneTest, TheFirstStartUnpacksTheRuntimeAndLaterStartsUseIt)
{
    const std::string cache = scratch_.Path() + "cache";
    const Outcome first = Start(cache);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, Expected()) << "the host answers from the runtime";
    ASSERT_EQ(Runtimes(cache).size(), 1u);
    // The host inside the only runtime folder; its inode tells whether a later start replaced it.
    const fs::path host = Runtimes(cache)[0] / "bin/talven";
    struct stat before {};
    ASSERT_EQ(::stat(host.c_str(), &before), 0);

    const Outcome second = Start(cache);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, Expected());
    // An empty stderr shows that a whole runtime is used without any notice.
    EXPECT_EQ(second.err, "");
    struct stat after {};
    ASSERT_EQ(::stat(host.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino) << "unpacked again";
}

TEST_F(StandaloneTest, ATruncatedLibraryIsNamedAndReplaced)
{
    const std::string cache = scratch_.Path() + "cache";
    ASSERT_EQ(Start(cache).status, 0);
    ASSERT_EQ(Runtimes(cache).size(), 1u);
    const fs::path library = Runtimes(cache)[0] / "lib/libQt6Core.so.6";
    // Cuts a library to 1000 bytes, so the runtime no longer matches its manifest.
    fs::resize_file(library, 1000);

    const Outcome outcome = Start(cache);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, Expected());
    // The notice names the library's full path and its size, both on stderr and in the log.
    const std::string named = library.string() + " holds 1000 bytes";
    EXPECT_NE(outcome.err.find("is damaged"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(named), std::string::npos) << outcome.err;
    EXPECT_NE(Log().find(named), std::string::npos) << Log();
    // The start unpacked the library again.
    EXPECT_GT(fs::file_size(library), 1000u);
}

TEST_F(StandaloneTest, ACacheThatCannotBeWrittenIsNamedAndARetryWorksOnceItCan)
{
    // A file where the cache folder must go: root cannot write there either.
    const std::string cache = scratch_.Write("cache", "a file");
    const Outcome blocked = Start(cache);
    EXPECT_EQ(blocked.status, 1);
    EXPECT_EQ(blocked.out, "");
    const std::string message = "talven: cannot unpack the runtime: cannot create " + cache + "/";
    // rfind from position 0 checks that stderr begins with the message.
    EXPECT_EQ(blocked.err.rfind(message, 0), 0u) << blocked.err;
    EXPECT_NE(Log().find("cannot unpack the runtime: cannot create " + cache), std::string::npos) << Log();

    fs::remove(cache);
    const Outcome retried = Start(cache);
    EXPECT_EQ(retried.status, 0) << retried.err;
    EXPECT_EQ(retried.out, Expected());
}

}  // namespace
