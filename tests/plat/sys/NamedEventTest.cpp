/*
 * Tests a named event that separate processes share through a POSIX named semaphore. The tests
 * check how a name maps to a per-user semaphore name, and that a new event starts unset and is
 * readable only by its owner. They also check that an event open to others or owned by another
 * user is refused, that a set wakes one wait and repeated sets do not add up, and that unusable
 * names fail. Each test takes a fresh name and removes the semaphore in TearDown, so tests and
 * concurrent runs never meet each other's events.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "plat/sys/NamedEvent.h"

using namespace std::chrono_literals;
using plat::NamedEvent;

namespace {

// The process id keeps concurrent runs apart and the counter keeps tests within one run apart; the
// backslash and slash in the name get flattened by SemaphoreName.
std::string UniqueEventName()
{
    static std::atomic<int> counter {0};
    return "Global\\Event_test/" + std::to_string(::getpid()) + "." + std::to_string(++counter);
}

class NamedEventTest : public ::testing::Test {
protected:
    // Runs even when a test fails midway, which matters because a named semaphore outlives the
    // process that made it.
    void TearDown() override { NamedEvent::Remove(name_); }
    std::string name_ = UniqueEventName();
};

TEST_F(NamedEventTest, NameIsMappedPerUser)
{
    // Expected form: a slash, a fixed prefix, the effective user id, then the name with backslash
    // and slash both turned into underscores.
    EXPECT_EQ(NamedEvent::SemaphoreName("Global\\Event_a/b"),
              "/talven." + std::to_string(::geteuid()) + ".Global_Event_a_b");
}

TEST_F(NamedEventTest, IsCreatedUnsetAndPrivate)
{
    auto event = NamedEvent::OpenOrCreate(name_);
    ASSERT_TRUE(event) << event.Error();
    EXPECT_EQ(event->Wait(0ms), NamedEvent::WaitResult::TimedOut);
    struct stat info {};
    // On Linux a named semaphore "/x" lives at /dev/shm/sem.x, so the leading slash is dropped to
    // find the file.
    const std::string file = "/dev/shm/sem." + NamedEvent::SemaphoreName(name_).substr(1);
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // No group or other bits may be set, so the mode is 0600 or narrower.
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST_F(NamedEventTest, AnEventOthersMayUseOrOwnIsRefused)
{
    const std::string file = "/dev/shm/sem." + NamedEvent::SemaphoreName(name_).substr(1);
    ASSERT_TRUE(NamedEvent::OpenOrCreate(name_));
    // Once the file is open to everyone, a later OpenOrCreate must refuse the existing semaphore
    // rather than use it.
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    EXPECT_FALSE(NamedEvent::OpenOrCreate(name_)) << "others may set or swallow it";
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    // Changing the owner needs root; without it the remaining check is skipped.
    if (::chown(file.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "only root can hand the event to another user";
    EXPECT_FALSE(NamedEvent::OpenOrCreate(name_)) << "another user's";
}

TEST_F(NamedEventTest, ResetsItselfAndSetsDoNotAccumulate)
{
    auto setter = NamedEvent::OpenOrCreate(name_);
    auto waiter = NamedEvent::OpenOrCreate(name_);
    ASSERT_TRUE(setter && waiter);
    // Two sets happen before any wait, yet only the first wait succeeds and the second times out
    // after 20 ms: a successful wait consumes the signal.
    ASSERT_TRUE(setter->Set());
    ASSERT_TRUE(setter->Set());
    EXPECT_EQ(waiter->Wait(1000ms), NamedEvent::WaitResult::Signalled);
    EXPECT_EQ(waiter->Wait(20ms), NamedEvent::WaitResult::TimedOut);
}

TEST_F(NamedEventTest, WaitWithoutLimitWakesOnSet)
{
    auto waiter = NamedEvent::OpenOrCreate(name_);
    ASSERT_TRUE(waiter);
    // The setter opens its own handle after 30 ms, so the unbounded Wait is normally already
    // blocking when the set arrives.
    std::thread setter([this] {
        std::this_thread::sleep_for(30ms);
        auto event = NamedEvent::OpenOrCreate(name_);
        ASSERT_TRUE(event && event->Set());
    });
    EXPECT_EQ(waiter->Wait(), NamedEvent::WaitResult::Signalled);
    setter.join();
}

TEST_F(NamedEventTest, UnusableNamesAreRefused)
{
    EXPECT_FALSE(NamedEvent::OpenOrCreate(""));
    // A 300-character name is longer than a file name under /dev/shm may be.
    EXPECT_FALSE(NamedEvent::OpenOrCreate(std::string(300, 'x')));
}

}  // namespace
