/*
 * Tests the helper that reports an event as three GET requests: a script, then two tracking
 * pictures. Every request carries fixed browser-like headers and names the event address as
 * Referer. The site token and the script version learned from the script are used in the picture
 * queries. The fixture serves both paths from one local server and sets the token. QuickOptions
 * keeps connection timeouts short. The helper must refuse malformed input and unusable addresses
 * before sending anything.
 */
#include "stats/StaticHelp.h"

#include <gtest/gtest.h>

#include "stats/TestHttpServer.h"

namespace {

using Common::CStaticHelp;

// 32 lowercase hex digits; the uppercase form is refused further down.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr const char* kEvent = "http://experience.test/Dresk/UserExperience/SoftwareExperience.shtml?RT&P=kavelo";

Common::HttpOptions QuickOptions()
{
    Common::HttpOptions options;
    options.connectTimeout = std::chrono::milliseconds(2000);
    // A one-millisecond back-off keeps tests of failing connections quick.
    options.connectBackoff = std::chrono::milliseconds(1);
    options.transport = Common::HttpGet;
    return options;
}

class StaticHelpTest : public ::testing::Test {
protected:
    StaticHelpTest()
    {
        server_.Answer("/h.js", 200, "(function(){var h={};this.a.v=\"2.5.1\";h.go();})();");
        server_.Answer("/hm.gif", 200, "GIF89a");
        helper_.SetSiteToken(kToken);
    }

    test::TestHttpServer server_;
    // Members initialise in declaration order, so server_ exists before its address is read here.
    // The script and picture requests both go to this one server.
    CStaticHelp helper_ {server_.Address(), server_.Address(), QuickOptions()};
};

TEST_F(StaticHelpTest, EventIsTheScriptThenTwoPicturesAllNamingTheEventAsReferer)
{
    ASSERT_TRUE(helper_.SendEvent(kEvent));
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 3u);

    // The script request is the path, then "?", then the token, and carries no Accept-Encoding.
    EXPECT_EQ(requests[0].target, std::string("/h.js?") + kToken);
    EXPECT_EQ(requests[0].Header("Accept"), "application/javascript, */*;q=0.8");
    EXPECT_EQ(requests[0].HeaderCount("Accept-Encoding"), 0);

    const auto& first = requests[1];
    const auto& second = requests[2];
    // lt is copied from the first picture into both expectations, so both pictures must carry the
    // same value. rnd is read back from each request.
    const std::string lt = first.Query("lt");
    EXPECT_EQ(first.target, "/hm.gif?cc=1&ck=1&cl=24-bit&ds=1440x900&et=0&ja=1&ln=zh-CN&lo=0&lt=" + lt
                                + "&nv=1&rnd=" + first.Query("rnd") + "&si=" + kToken + "&st=1&v=2.5.1&lv=2");
    EXPECT_EQ(second.target, "/hm.gif?cc=1&ck=1&cl=24-bit&ds=1440x900&ep=2000,100&et=3&ja=1&ln=zh-CN&lo=0&lt=" + lt
                                 + "&nv=0&rnd=" + second.Query("rnd") + "&si=" + kToken + "&st=4&v=2.5.1&lv=2");
    EXPECT_GT(std::stoll(lt), 1600000000);
    for (const auto& picture : {first, second}) {
        const long long rnd = std::stoll(picture.Query("rnd"));
        // These bounds are RandomText's results for the smallest and largest pair of draws.
        EXPECT_GE(rnd, 65537);
        EXPECT_LE(rnd, 2147450879);
        EXPECT_EQ(picture.Header("Accept"), "image/png, image/svg+xml, image/*;q=0.8, */*;q=0.5");
        EXPECT_EQ(picture.Header("Accept-Encoding"), "gzip, deflate");
        EXPECT_EQ(picture.Header("DNT"), "1");
    }
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.HeaderCount("Referer"), 1);
        EXPECT_EQ(request.Header("Referer"), kEvent);
        EXPECT_EQ(request.Header("Accept-Language"), "zh-CN");
        EXPECT_EQ(request.Header("User-Agent"),
                  "Mozilla/4.0 (MSIE 7.0; Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko");
    }
}

TEST_F(StaticHelpTest, VersionIsLearnedOnceAndKept)
{
    ASSERT_TRUE(helper_.SendEvent(kEvent));
    server_.Answer("/h.js", 200, "x;this.a.v=\"9.9.9\";");
    ASSERT_TRUE(helper_.SendEvent(kEvent));
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 6u);
    // requests[5] is the second event's last picture, which still carries the version learned from
    // the first script.
    EXPECT_EQ(requests[5].Query("v"), "2.5.1");
    EXPECT_EQ(helper_.Version(), "2.5.1");
}

TEST_F(StaticHelpTest, ScriptWithoutVersionGivesTheFallback)
{
    server_.Answer("/h.js", 200, "var nothing = 1;");
    ASSERT_TRUE(helper_.SendEvent(kEvent));
    // at(1) is the first picture request, which falls back to 1.1.16.
    EXPECT_EQ(server_.Requests().at(1).Query("v"), "1.1.16");
}

TEST_F(StaticHelpTest, StatusOtherThan200CountsAsSuccessAndTeachesNothing)
{
    // Get reports success for a 503, but the body teaches no version, so Version stays empty.
    server_.Answer("/h.js", 503, "this.a.v=\"7.7.7\";");
    EXPECT_TRUE(helper_.Get(server_.Address() + "/h.js?x", ""));
    EXPECT_EQ(helper_.Version(), "");
}

TEST(StaticHelpVersion, VersionComesOnlyFromAPlainQuotedValue)
{
    struct Case {
        std::string body;
        std::string version;
    };
    // A version is accepted only under all of these conditions. Something must come before
    // "this.a.v=", and the value must be quoted with ' or ". A ";" must follow, the value must not
    // be empty, and it must contain no "&", "#" or space. A 40-character value is refused. In
    // every other case the result is "1.1.16".
    const Case cases[] = {
        {"a;this.a.v=\"3.0.7\";b", "3.0.7"},
        {"a;this.a.v='3.0.7';", "3.0.7"},
        {"this.a.v=\"3.0.7\";", "1.1.16"},  // at the very start: treated as absent
        {"nothing here", "1.1.16"},
        {"a;this.a.v=\"3.0.7\"", "1.1.16"},         // no ";" after it
        {"a;this.a.v=\"\";", "1.1.16"},             // empty value
        {"a;this.a.v=;", "1.1.16"},                 // no value at all
        {"a;this.a.v=\"1&si=evil#\";", "1.1.16"},   // would rewrite the picture request
        {"a;this.a.v=\"1 2\";", "1.1.16"},
        {"a;this.a.v=\"" + std::string(40, '1') + "\";", "1.1.16"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CStaticHelp::VersionFromScript(c.body), c.version) << c.body;
}

TEST_F(StaticHelpTest, OversizedScriptIsCutOffWithoutLearningFromBeyondTheLimit)
{
    // The body is cut at kBodyLimit, so the version placed past it is never seen. A read that
    // finds no version stores the fallback, unlike the 503 case, which left Version empty.
    server_.Answer("/h.js", 200, std::string(Common::kBodyLimit + 1000, 'x') + ";this.a.v=\"4.0\";");
    EXPECT_TRUE(helper_.Get(server_.Address() + "/h.js?x", ""));
    EXPECT_EQ(helper_.Version(), "1.1.16");
}

TEST_F(StaticHelpTest, EventStopsAtTheFirstFailedRequest)
{
    // When the script fetch fails, the event stops and nothing reaches the picture server.
    CStaticHelp deadScript(test::DeadAddress(), server_.Address(), QuickOptions());
    deadScript.SetSiteToken(kToken);
    EXPECT_FALSE(deadScript.SendEvent(kEvent));
    EXPECT_TRUE(server_.Requests().empty());

    CStaticHelp deadLog(server_.Address(), test::DeadAddress(), QuickOptions());
    deadLog.SetSiteToken(kToken);
    EXPECT_FALSE(deadLog.SendEvent(kEvent));
    // The script succeeds and the first picture fails, so exactly one request arrives.
    EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(StaticHelpTest, UnsafeInputIsRefusedBeforeAnythingIsSent)
{
    // A CR LF inside the event address is refused. Each token is refused too: an empty one, an
    // uppercase one, one containing "&", and one with path characters.
    EXPECT_FALSE(helper_.SendEvent("http://experience.test/?a\r\nX-Injected: 1"));
    for (const char* token : {"", "0123456789ABCDEF0123456789ABCDEF", "abc&si=other", "../../etc"}) {
        helper_.SetSiteToken(token);
        EXPECT_FALSE(helper_.SendEvent(kEvent)) << token;
    }
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(StaticHelpTest, UnusableAddressesFail)
{
    // Each address here is refused: an empty string, text with no scheme, a non-http scheme, http
    // with no host, and a port past 65535.
    for (const std::string address : {"", "not an address", "127.0.0.1/h.js", "ftp://127.0.0.1/h.js", "http://",
                                      "file:///etc/passwd", "http://127.0.0.1:99999/"})
        EXPECT_FALSE(helper_.Get(address, "")) << address;
    // Extra header text that breaks a line with a bare LF is refused.
    EXPECT_FALSE(helper_.Get(server_.Address() + "/h.js", "Accept: x\nX-Injected: 1\r\n"));
    EXPECT_FALSE(helper_.Get(test::DeadAddress() + "/h.js", ""));
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(StaticHelpTest, FirstHeaderOfANameWins)
{
    // Header names compare without case, and the first value wins. "DNT:1" without a space is
    // accepted.
    ASSERT_TRUE(helper_.Get(server_.Address() + "/hm.gif", "Accept: first\r\naccept: second\r\nDNT:1\r\n"));
    const auto request = server_.Requests().at(0);
    EXPECT_EQ(request.HeaderCount("Accept"), 1);
    EXPECT_EQ(request.Header("Accept"), "first");
}

TEST(StaticHelpRandom, TextSpansTheRangeOfTwoDraws)
{
    // The first draw fills the low 16 bits and the second the high 16, and neither half comes out
    // zero. (0,0) gives 0x00010001, which is 65537. (32767,0) gives 0x00017FFF, which is 98303.
    EXPECT_EQ(CStaticHelp::RandomText(0, 0), "65537");
    EXPECT_EQ(CStaticHelp::RandomText(32767, 32767), "2147450879");
    EXPECT_EQ(CStaticHelp::RandomText(32767, 0), "98303");  // the first draw is the low half
}

}  // namespace
