/*
 * Tests a per-user runtime folder and the file locks kept in it. RuntimeFolder gives a private
 * subfolder of XDG_RUNTIME_DIR and refuses a symbolic link standing in its place. FlatObjectName
 * turns separators into underscores. A NamedLock opens a .lock file in that folder, and Exists
 * reports whether any process, even an external flock, holds it right now. Tests cover exclusion
 * between handles, blocking and timed acquire, release when the holding process ends, and that a
 * spawned child keeps no hold; each builds a test::PrivateRuntime first, whose Folder() is where
 * the runtime folder is expected.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "RuntimeEnvironment.h"
#include "plat/sys/NamedLock.h"
#include "plat/sys/Process.h"
#include "plat/sys/RuntimeFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Polls every 10 ms for at most 500 tries, about 5 s, because a lock taken or dropped by another
// process shows only once that process has run.
bool EventuallyExists(const std::string& name, bool wanted)
{
    for (int i = 0; i < 500; ++i) {
        if (plat::NamedLock::Exists(name) == wanted)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(RuntimeFolderTest, XdgRuntimeFolderGetsAPrivateSubfolder)
{
    test::PrivateRuntime runtime;
    const auto folder = plat::RuntimeFolder();
    ASSERT_TRUE(folder) << folder.Error();
    // The result ends with a slash, so callers append file names directly.
    EXPECT_EQ(*folder, runtime.Folder() + "talven/");
    ::setenv("XDG_RUNTIME_DIR", (runtime.Folder() + "//").c_str(), 1);
    // A doubled trailing slash in the variable must still give the same path.
    EXPECT_EQ(*plat::RuntimeFolder(), runtime.Folder() + "talven/");
    // Only the owner may read, write or enter the folder: 0700.
    EXPECT_EQ(fs::status(*folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(RuntimeFolderTest, LinkInPlaceOfTheFolderIsRefused)
{
    test::PrivateRuntime runtime;
    // A link to a folder elsewhere at the subfolder's place makes both RuntimeFolder and any lock
    // open fail instead of following it.
    fs::create_directory_symlink(runtime.Scratch().Folder("elsewhere"), runtime.Folder() + "talven");
    EXPECT_FALSE(plat::RuntimeFolder());
    EXPECT_FALSE(plat::NamedLock::Open("x"));
}

TEST(RuntimeFolderTest, NamesLoseTheirSeparators)
{
    // Backslash and slash both become underscores; dots stay.
    EXPECT_EQ(plat::FlatObjectName("Global\\Event_a/b.exe"), "Global_Event_a_b.exe");
}

TEST(NamedLockTest, HolderMakesItExistForEveryoneElse)
{
    test::PrivateRuntime runtime;
    const std::string name = "Morvane.exe.version=1.hostid=9";
    EXPECT_FALSE(plat::NamedLock::Exists(name));

    auto lock = plat::NamedLock::Open(name);
    ASSERT_TRUE(lock) << lock.Error();
    ASSERT_TRUE(lock->TryAcquire());
    // The lock file is named after the lock with ".lock" added.
    EXPECT_TRUE(fs::exists(runtime.Folder() + "talven/" + name + ".lock"));
    EXPECT_TRUE(plat::NamedLock::Exists(name));

    auto second = plat::NamedLock::Open(name);
    ASSERT_TRUE(second);
    // A second handle in the same process is refused while the first holds, so the lock excludes
    // per open handle, not per process.
    EXPECT_FALSE(second->TryAcquire());

    lock->Release();
    // Exists is false right after Release even though the .lock file is still there.
    EXPECT_FALSE(plat::NamedLock::Exists(name));
    // The file stays behind and means nothing.
    EXPECT_TRUE(second->TryAcquire());
}

TEST(NamedLockTest, AcquireWaitsForTheHolder)
{
    test::PrivateRuntime runtime;
    auto holder = plat::NamedLock::Open("wait");
    ASSERT_TRUE(holder);
    ASSERT_TRUE(holder->TryAcquire());
    std::thread releaser([&] {
        std::this_thread::sleep_for(50ms);
        holder->Release();
    });
    auto waiter = plat::NamedLock::Open("wait");
    ASSERT_TRUE(waiter);
    EXPECT_TRUE(waiter->Acquire());
    EXPECT_TRUE(waiter->Held());
    releaser.join();
}

TEST(NamedLockTest, LockOfAnotherProcessEndsWithIt)
{
    test::PrivateRuntime runtime;
    const auto path = plat::NamedLock::PathFor("other");
    ASSERT_TRUE(path);
    // flock -o keeps the lock in the flock process itself and closes it for sleep, so killing
    // flock must end the hold.
    auto holder = plat::Process::Spawn("/usr/bin/flock", {"-o", *path, "/usr/bin/sleep", "30"});
    ASSERT_TRUE(holder) << holder.Error();
    EXPECT_TRUE(EventuallyExists("other", true));
    ASSERT_TRUE(holder->Terminate());
    holder->Wait();
    EXPECT_TRUE(EventuallyExists("other", false));
}

TEST(NamedLockTest, ChildrenDoNotInheritTheLock)
{
    test::PrivateRuntime runtime;
    std::optional<plat::Process> child;
    {
        auto lock = plat::NamedLock::Open("mine");
        ASSERT_TRUE(lock);
        ASSERT_TRUE(lock->TryAcquire());
        auto spawned = plat::Process::Spawn("/usr/bin/sleep", std::vector<std::string> {"30"});
        ASSERT_TRUE(spawned);
        child.emplace(std::move(*spawned));
    }
    // The lock went out of scope while the child still runs; Exists being false shows the child
    // carries no copy of the locked descriptor that would keep it held.
    EXPECT_FALSE(plat::NamedLock::Exists("mine"));
    child->Terminate();
    child->Wait();
}

TEST(NamedLockTest, TimedAcquireWaitsForTheHolderOrGivesUp)
{
    test::PrivateRuntime runtime;
    auto holder = plat::NamedLock::Open("launch");
    auto waiter = plat::NamedLock::Open("launch");
    ASSERT_TRUE(holder && waiter);
    ASSERT_TRUE(holder->TryAcquire());
    // With the holder keeping the lock, a 50 ms limit runs out and gives false.
    EXPECT_FALSE(waiter->TryAcquireFor(50ms));

    // std::jthread joins when destroyed, and being declared after holder it is destroyed first, so
    // the releaser is finished before holder goes.
    std::jthread release([&holder] {
        std::this_thread::sleep_for(100ms);
        holder->Release();
    });
    // 10 s is only a ceiling; the release after about 100 ms ends the wait.
    EXPECT_TRUE(waiter->TryAcquireFor(10s));
    EXPECT_TRUE(waiter->Held());
}

}  // namespace
