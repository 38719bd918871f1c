// The packed demo unpacking onto a full file system: a small tmpfs, in a mount namespace of
// this test's own, as its temporary folder, its data folder, or the cache a self-contained
// program unpacks its runtime into. Each time the program says why, logs it, leaves no file
// half written under its real name, and starts once there is room. Needs root (mount).
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "EndToEnd.h"
#include "diag/LogRecord.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

constexpr std::uintmax_t kKiB = 1024;
constexpr std::uintmax_t kMiB = 1024 * kKiB;
const std::string kBin = std::string(TALVEN_BINARY_DIR) + "/bin/";
const std::string kDemo = std::string(TALVEN_SOURCE_DIR) + "/demo/";

// What a writer leaves below `folder` on its way: files being written under a hidden
// temporary name, runtimes being unpacked.
std::vector<std::string> HiddenLeftovers(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        if (it->path().filename().string().starts_with("."))
            found.push_back(it->path().string());
    }
    return found;
}

// Whether `path` is missing or holds all of `original`: a file cut short by the full disk
// must not stand under its real name.
bool MissingOrWhole(const std::string& path, const std::string& original)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error || size == fs::file_size(original);
}

class FullDiskTest : public EndToEnd {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EndToEnd::SetUp());
        // Mounts made from here on are this test's, and go with it.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            GTEST_SKIP() << "needs the right to mount a small file system (root): " << std::strerror(errno);
    }

    void TearDown() override
    {
        if (!mounted_.empty())
            ::umount2(mounted_.c_str(), MNT_DETACH);
    }

    // Packs the demo and puts a tmpfs of `size` bytes on `folder` (one of its private
    // folders), private to the user as the program wants it.
    void Fill(const PackageChoice& choice, std::string (PackedProgram::*folder)() const, std::uintmax_t size)
    {
        program_.emplace(choice);
        ASSERT_EQ(program_->PackError(), "");
        mounted_ = ((*program_).*folder)();
        const std::string options = "size=" + std::to_string(size) + ",mode=0700";
        ASSERT_EQ(::mount("tmpfs", mounted_.c_str(), "tmpfs", 0, options.c_str()), 0) << std::strerror(errno);
    }

    // Room for the next start, over what the full one left.
    void MakeRoom(std::uintmax_t size)
    {
        const std::string options = "size=" + std::to_string(size);
        ASSERT_EQ(::mount(nullptr, mounted_.c_str(), nullptr, MS_REMOUNT, options.c_str()), 0) << std::strerror(errno);
    }

    std::string Log() const
    {
        return test::ReadFileText(program_->TempFolder() + Common::kLogFolder + Common::LogFileName());
    }

    // How many parts the program's runs so far could not unpack.
    std::size_t CountLost() const
    {
        const std::string log = Log();
        std::size_t count = 0;
        for (auto at = log.find("Cannot unpack"); at != std::string::npos; at = log.find("Cannot unpack", at + 1))
            ++count;
        return count;
    }

    // Answers the next message of the program with Return; false when none comes.
    bool AnswerMessage(const std::string& picture)
    {
        const auto message = screen_->WaitForDialog(kStartTimeout);
        if (!message)
            return false;
        screen_->Screenshot(*message, picture);
        screen_->PressKeyIn(*message, "Return");
        return WaitFor([&] { return !screen_->WaitForDialog(0ms) || screen_->WaitForDialog(0ms)->id != message->id; });
    }

    // The next start, with room: the window with a page per macro, closed as a user closes it.
    void StartWithRoom()
    {
        const std::size_t lostBefore = CountLost();
        ASSERT_TRUE(program_->Restart());
        screen_.emplace(*x_, program_->Pid());
        ASSERT_TRUE(screen_->WaitForMainWindow(kStartTimeout)) << program_->EngineLog();
        EXPECT_TRUE(screen_->WaitForScriptPages(3, kStepTimeout));
        EXPECT_EQ(CountLost(), lostBefore) << "nothing is lost any more";
        EXPECT_FALSE(screen_->WaitForDialog(0ms)) << "nothing to tell";
        screen_->ClickClose();
        EXPECT_EQ(program_->WaitForExit(kStepTimeout), kExitClosed);
        ExpectNothingLeftBehind();
    }

    std::string mounted_;
};

TEST_F(FullDiskTest, AFullTemporaryFolderLosesTheWindowFilesWithAMessageAndTheNextStartHasThem)
{
    // Room for the configuration, the macros and the log, not for the background picture.
    ASSERT_NO_FATAL_FAILURE(Fill({.systemLibraries = true}, &PackedProgram::TempFolder, 64 * kKiB));
    ASSERT_TRUE(program_->Start(display_.Name()));
    screen_.emplace(*x_, program_->Pid());
    ASSERT_TRUE(screen_->WaitForMainWindow(kStartTimeout)) << program_->EngineLog();
    EXPECT_TRUE(AnswerMessage("full-temporary-folder")) << "no message about what could not be unpacked";
    const std::string log = Log();
    EXPECT_NE(log.find("Cannot unpack the package in " + program_->ProgramFolder() + "demo; lost background.bmp"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;
    EXPECT_TRUE(MissingOrWhole(program_->TempFolder() + "background.bmp", kDemo + "window/background.bmp"));
    EXPECT_EQ(HiddenLeftovers(program_->TempFolder()), std::vector<std::string> {});
    EXPECT_TRUE(screen_->WaitForScriptPages(3, kStepTimeout)) << "the macros had room";
    screen_->ClickClose();
    EXPECT_EQ(program_->WaitForExit(kStepTimeout), kExitClosed);

    ASSERT_NO_FATAL_FAILURE(MakeRoom(4 * kMiB));
    ASSERT_NO_FATAL_FAILURE(StartWithRoom());
}

TEST_F(FullDiskTest, AFullDataFolderWithoutTheEngineSaysWhyTheEngineCannotStartAndTheNextStartHasIt)
{
    const std::uintmax_t engine = fs::file_size(kBin + "Morvane.exe");
    ASSERT_NO_FATAL_FAILURE(Fill({.systemLibraries = true}, &PackedProgram::DataFolder, engine / 2));
    ASSERT_TRUE(program_->Start(display_.Name()));
    screen_.emplace(*x_, program_->Pid());
    // First what was lost, then that the engine cannot be started.
    EXPECT_TRUE(AnswerMessage("full-data-folder"));
    EXPECT_TRUE(AnswerMessage("full-data-folder-no-engine"));
    EXPECT_EQ(program_->WaitForExit(kStepTimeout), kExitEngineNotStarted);
    const std::string log = Log();
    EXPECT_NE(log.find("lost Morvane.exe from the runner archive"), std::string::npos) << log;
    EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(program_->DataFolder() + "Talven/Morvane.exe"));
    EXPECT_EQ(HiddenLeftovers(program_->DataFolder()), std::vector<std::string> {});

    ASSERT_NO_FATAL_FAILURE(MakeRoom(2 * engine + 16 * kMiB));
    ASSERT_NO_FATAL_FAILURE(StartWithRoom());
}

TEST_F(FullDiskTest, AFullRuntimeCacheStopsASelfContainedProgramWithAReasonAndTheNextStartUnpacksIt)
{
    ASSERT_NO_FATAL_FAILURE(Fill({.ownCache = true}, &PackedProgram::CacheFolder, 8 * kMiB));
    ASSERT_TRUE(program_->Start(display_.Name()));
    EXPECT_EQ(program_->WaitForExit(kStartTimeout), 1) << "a program without its runtime cannot start";
    const std::string log = Log();
    EXPECT_NE(log.find("cannot unpack the runtime into " + program_->CacheFolder() + "talven"), std::string::npos) << log;
    EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;
    // Only the lock stays: no runtime half unpacked, under its name or another.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(program_->CacheFolder() + "talven"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> {"runtime.lock"});

    ASSERT_NO_FATAL_FAILURE(MakeRoom(1024 * kMiB));
    ASSERT_NO_FATAL_FAILURE(StartWithRoom());
}

}  // namespace
