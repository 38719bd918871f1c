/*
 * Tests how usage-event addresses are built and held for sending. It checks the two percent
 * encodings, the full event address with its parameters, and the bounded queue that holds
 * addresses until they are sent. An entry taken from the queue keeps its place until it is
 * released or requeued.
 */
#include "stats/EventAddress.h"

#include <gtest/gtest.h>

#include <stop_token>

#include "stats/EventQueue.h"

namespace {

struct EncodingCase {
    std::string text;
    std::string address;  // as the whole-address encoding gives it
    std::string value;    // as the parameter-value encoding gives it
};

TEST(EventAddress, EncodingsOfAddressesAndValues)
{
    const EncodingCase cases[] = {
        {"Az09", "Az09", "Az09"},
        {"a b\tc\r\nd", "a+b+c++d", "a+b+c++d"},
        {"测试", "%E6%B5%8B%E8%AF%95", "%E6%B5%8B%E8%AF%95"},
        {"http://h/p?a=1&b=%2", "http://h/p?a=1&b=%2", "http%3A%2F%2Fh%2Fp%3Fa%3D1%26b%3D%252"},
        {"1.2-3_4~5", "1.2-3_4~5", "1.2-3_4~5"},
        {std::string("\x01\x7f\xff", 3), "%01%7F%FF", "%01%7F%FF"},
        {"+#", "+#", "%2B%23"},
    };
    for (const auto& c : cases) {
        // Both encodings turn each space, tab, CR and LF into "+". They keep letters, digits and
        // ".-_~", and write other bytes as uppercase %XX. Only the address form keeps ":/?=&%+#".
        EXPECT_EQ(Common::EncodeAddress(c.text), c.address) << c.text;
        EXPECT_EQ(Common::EncodeQueryValue(c.text), c.value) << c.text;
    }
}

TEST(EventAddress, ParametersFollowTheCodeAndStayOneValueEach)
{
    Common::EventParameters parameters;
    parameters.runnerVersion = "测试 1&MC=0";
    parameters.machineId = 0xA0b1C2;
    // The code picks the first query item. runnerVersion is encoded as a value, so its "&" and "="
    // cannot start new parameters. machineId is written as lowercase hex, and zero as "0".
    EXPECT_EQ(Common::EventAddress("http://ux.test/", Common::kEngineStartCode, parameters),
              "http://ux.test/Dresk/UserExperience/SoftwareExperience.shtml?UT&P=kavelo&VP=0.0.1.18607"
              "&VR=%E6%B5%8B%E8%AF%95+1%26MC%3D0&MC=a0b1c2");
    parameters.runnerVersion.clear();
    parameters.machineId = 0;
    EXPECT_EQ(Common::EventAddress("http://ux.test/", Common::kMacroRunCode, parameters),
              "http://ux.test/Dresk/UserExperience/SoftwareExperience.shtml?RT&P=kavelo&VP=0.0.1.18607&VR=&MC=0");
}

TEST(EventQueue, HeldEntryKeepsItsPlaceAndGoesBehindLaterOnes)
{
    // The queue has room for two entries.
    Common::CEventQueue queue(2);
    std::stop_source stop;
    ASSERT_TRUE(queue.TryPut("a"));
    // Take hands the entry out but keeps its place until Release or Requeue.
    EXPECT_EQ(queue.Take(stop.get_token()), "a");
    ASSERT_TRUE(queue.TryPut("b"));
    EXPECT_FALSE(queue.TryPut("c"));  // "a" is held: two places taken
    // The held entry goes back behind "b", which was already waiting, and it still occupies a
    // place.
    queue.Requeue("a");
    EXPECT_EQ(queue.Take(stop.get_token()), "b");
    // Releasing frees the place that "b" held, so "d" now fits.
    queue.Release();
    EXPECT_TRUE(queue.TryPut("d"));
    EXPECT_EQ(queue.Take(stop.get_token()), "a");
    queue.Release();
    EXPECT_EQ(queue.Take(stop.get_token()), "d");
    queue.Release();
    stop.request_stop();
    // Once a stop is requested, Take on an empty queue returns nullopt instead of waiting.
    EXPECT_EQ(queue.Take(stop.get_token()), std::nullopt);  // an empty queue does not hold a stopping thread
}

}  // namespace
