/*
 * Tests that CStatistics turns reported events into HTTP requests to a local TestHttpServer, in
 * the right order and with the right Referer and token, and that it queues, drops and stops as its
 * settings say. Every event costs three requests: a script request to "/h.js" whose query is the
 * token, then two more that carry the token in their "si" parameter. ConnectionGate replaces the
 * connection question, so a test can hold the sending thread inside Probe and know which event it
 * has taken. The fixture opens the gate before destroying the object, so the thread can never be
 * left blocked in Probe.
 */
#include "stats/Statistics.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "stats/TestHttpServer.h"

namespace {

using namespace std::chrono_literals;
using Common::CStatistics;

constexpr const char* kEventPrefix = "http://ux.test/Dresk/UserExperience/SoftwareExperience.shtml?";

// Stands in for the connection state. While closed, the sending thread waits inside the
// question, so a test knows exactly which event the thread holds.
class ConnectionGate {
public:
    // Counts the call and wakes WaitForCalls, then blocks while the gate is closed; a pending
    // one-shot answer wins over online_.
    bool Probe()
    {
        std::unique_lock lock(mutex_);
        ++calls_;
        changed_.notify_all();
        // The wait releases the mutex, so Close, Open and AnswerOnce can run while the thread sits
        // here.
        changed_.wait(lock, [this] { return open_ || once_; });
        // std::exchange clears once_, so the next call blocks again while the gate stays closed.
        if (once_)
            return *std::exchange(once_, std::nullopt);
        return online_;
    }
    void Close()
    {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    // Lets exactly one question through with this answer; the gate stays closed.
    void AnswerOnce(bool online)
    {
        {
            std::lock_guard lock(mutex_);
            // open_ stays false, so only the call that consumes this answer passes.
            once_ = online;
        }
        changed_.notify_all();
    }
    void Open(bool online)
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
            online_ = online;
        }
        changed_.notify_all();
    }
    // Waits until the thread has asked `count` times in all.
    bool WaitForCalls(int count)
    {
        std::unique_lock lock(mutex_);
        // Gives up after 20 seconds and returns false, so a broken test fails instead of hanging.
        return changed_.wait_for(lock, 20s, [&] { return calls_ >= count; });
    }
    int Calls()
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
    bool open_ = true;
    bool online_ = true;
    std::optional<bool> once_;
};

class StatisticsTest : public ::testing::Test {
protected:
    StatisticsTest()
    {
        // Both event paths answer 200; any other path gets the server's 404.
        server_.Answer("/h.js", 200, "x;this.a.v=\"2.5.1\";");
        server_.Answer("/hm.gif", 200, "GIF89a");
    }
    // The thread must never be left waiting in a closed gate when the object goes.
    ~StatisticsTest() override
    {
        // A thread blocked in Probe would keep the destructor of CStatistics from finishing, so
        // the gate opens first.
        gate_.Open(true);
        statistics_.reset();
    }

    Common::StatsSettings Settings(const std::string& logHost)
    {
        Common::StatsSettings settings;
        settings.scriptHost = server_.Address();
        settings.logHost = logHost;
        settings.experienceBase = "http://ux.test/";
        // No start delay and pauses of a few milliseconds keep each test short.
        settings.startDelay = 0ms;
        settings.sendPause = 1ms;
        settings.offlinePause = 2ms;
        settings.http.connectTimeout = 2000ms;
        settings.http.connectBackoff = 1ms;
        settings.http.transport = Common::HttpGet;
        // Every connection question goes through the gate.
        settings.connected = [this] { return gate_.Probe(); };
        settings.machineId = 0xbeef12;
        return settings;
    }
    CStatistics& Start(const std::string& logHost)
    {
        statistics_ = std::make_unique<CStatistics>(Settings(logHost));
        return *statistics_;
    }
    CStatistics& Start() { return Start(server_.Address()); }

    // The runner version of each event the server saw, from the script requests' Referer.
    std::vector<std::string> SentVersions()
    {
        std::vector<std::string> versions;
        for (const auto& request : server_.Requests()) {
            // Only script requests count, one per event.
            if (request.Path() != "/h.js")
                continue;
            const std::string referer = request.Header("Referer");
            const std::size_t at = referer.find("&VR=");
            versions.push_back(referer.substr(at + 4, referer.find("&MC=") - at - 4));
        }
        return versions;
    }

    ConnectionGate gate_;
    test::TestHttpServer server_;
    std::unique_ptr<CStatistics> statistics_;
};

TEST_F(StatisticsTest, EventsCarryTheirCodeParametersAndToken)
{
    CStatistics& statistics = Start();
    statistics.ReportMacroRun();
    // Waiting for the first event's three requests keeps the version change from reaching it.
    ASSERT_TRUE(server_.WaitForRequests(3));
    statistics.SetRunnerVersion("1.2.3.4");
    statistics.ReportEngineStart();
    statistics.ReportMacroRun();
    ASSERT_TRUE(server_.WaitForRequests(9));

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 9u);
    const std::string referers[] = {
        std::string(kEventPrefix) + "RT&P=kavelo&VP=0.0.1.18607&VR=&MC=beef12",
        std::string(kEventPrefix) + "UT&P=kavelo&VP=0.0.1.18607&VR=1.2.3.4&MC=beef12",
        std::string(kEventPrefix) + "RT&P=kavelo&VP=0.0.1.18607&VR=1.2.3.4&MC=beef12",
    };
    // One token per event, in event order.
    const std::string tokens[] = {CStatistics::kCreationToken, CStatistics::kEngineStartToken,
                                  CStatistics::kEngineStartToken};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        // i / 3 picks the event; in each group of three, request 0 is the script request, and its
        // whole query is the token.
        EXPECT_EQ(requests[i].Header("Referer"), referers[i / 3]) << i;
        const std::string token = i % 3 == 0 ? requests[i].target.substr(std::string("/h.js?").size())
                                             : requests[i].Query("si");
        EXPECT_EQ(token, tokens[i / 3]) << i;
    }
}

TEST_F(StatisticsTest, NonAsciiAndSpacesReachTheRefererEncoded)
{
    CStatistics& statistics = Start();
    // The expected Referer shows UTF-8 bytes percent-encoded and the space sent as "+".
    statistics.SetRunnerVersion("版本 2");
    statistics.ReportMacroRun();
    ASSERT_TRUE(server_.WaitForRequests(3));
    for (const auto& request : server_.Requests())
        EXPECT_EQ(request.Header("Referer"),
                  std::string(kEventPrefix) + "RT&P=kavelo&VP=0.0.1.18607&VR=%E7%89%88%E6%9C%AC+2&MC=beef12");
}

TEST_F(StatisticsTest, EventTakenWhileOfflineGoesBehindLaterOnesAndIsSentWhenOnline)
{
    // Closed before start, so the thread blocks on its first question.
    gate_.Close();
    CStatistics& statistics = Start();
    statistics.SetRunnerVersion("a");
    statistics.ReportMacroRun();
    ASSERT_TRUE(gate_.WaitForCalls(1));  // the thread holds "a"
    statistics.SetRunnerVersion("b");
    statistics.ReportMacroRun();
    // Answering offline sends "a" behind "b"; the thread then takes "b" and blocks again.
    gate_.AnswerOnce(false);
    ASSERT_TRUE(gate_.WaitForCalls(2));  // "a" went back; the thread holds "b"
    EXPECT_TRUE(server_.Requests().empty());
    gate_.Open(true);
    ASSERT_TRUE(server_.WaitForRequests(6));
    EXPECT_EQ(SentVersions(), (std::vector<std::string> {"b", "a"}));
}

TEST_F(StatisticsTest, FailedEventIsDroppedNotRetried)
{
    // Only the log host is dead; script requests still reach the server, so each event shows up as
    // one request.
    CStatistics& statistics = Start(test::DeadAddress());
    for (const char* version : {"a", "b"}) {
        statistics.SetRunnerVersion(version);
        statistics.ReportMacroRun();
    }
    ASSERT_TRUE(server_.WaitForRequests(2));
    statistics.SetRunnerVersion("c");
    statistics.ReportMacroRun();
    ASSERT_TRUE(server_.WaitForRequests(3));
    // A retried "a" would have come before "c".
    EXPECT_EQ(SentVersions(), (std::vector<std::string> {"a", "b", "c"}));
}

TEST_F(StatisticsTest, FullQueueDropsNewEventsWithoutBlocking)
{
    auto settings = Settings(server_.Address());
    // While the thread holds "a", only "b" and "c" get in; "d" and "e" are dropped, as the
    // expected list shows.
    settings.capacity = 3;
    gate_.Close();
    statistics_ = std::make_unique<CStatistics>(std::move(settings));
    for (const char* version : {"a", "b", "c", "d", "e"}) {
        statistics_->SetRunnerVersion(version);
        statistics_->ReportMacroRun();
        if (version[0] == 'a') {
            ASSERT_TRUE(gate_.WaitForCalls(1));  // the thread holds "a"
        }
    }
    gate_.Open(true);
    ASSERT_TRUE(server_.WaitForRequests(9));
    // After the queue drains, a new event is accepted again.
    statistics_->SetRunnerVersion("f");
    statistics_->ReportMacroRun();
    ASSERT_TRUE(server_.WaitForRequests(12));
    EXPECT_EQ(SentVersions(), (std::vector<std::string> {"a", "b", "c", "f"}));
}

TEST_F(StatisticsTest, StopEndsTheThreadWhereverItWaits)
{
    auto settings = Settings(server_.Address());
    settings.startDelay = 1h;
    // With an hour of start delay, reset must end the thread without waiting it out.
    statistics_ = std::make_unique<CStatistics>(std::move(settings));
    statistics_->ReportMacroRun();
    statistics_.reset();  // inside the start delay

    Start();
    // No gate calls show that the thread asks about the connection only after it has taken an
    // event.
    statistics_.reset();  // inside the wait for an event
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_EQ(gate_.Calls(), 0);

    // The script request hangs, and with an hour of transfer timeout only stopping can end it.
    server_.Answer("/h.js", test::TestHttpServer::kNeverAnswer, "");
    settings = Settings(server_.Address());
    settings.http.transferTimeout = 1h;
    statistics_ = std::make_unique<CStatistics>(std::move(settings));
    statistics_->ReportMacroRun();
    ASSERT_TRUE(server_.WaitForRequests(1));
    statistics_.reset();  // inside a request the server never answers
}

}  // namespace
