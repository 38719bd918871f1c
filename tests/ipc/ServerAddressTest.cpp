#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "IpcTestSupport.h"
#include "diag/LogWriter.h"
#include "ipc/ServerAddress.h"
#include "plat/sys/UserIdentity.h"

namespace {

using namespace Common;
namespace bip = boost::interprocess;

TEST(ServerAddressTest, NameCarriesLoginAndHexHostId)
{
    EXPECT_EQ(ServerAddressName("alice", 9), "VornSrvNameAddr_alice_9");
    EXPECT_EQ(ServerAddressName("bob", 0xAB), "VornSrvNameAddr_bob_AB");
}

// Host ids of their own keep these blocks apart from a real engine's (host id 9).
class ServerAddressBlockTest : public ::testing::Test {
protected:
    void TearDown() override { ipctest::RemoveSharedObject(name_); }

    void Publish(std::size_t size, const char* queueName)
    {
        bip::shared_memory_object block(bip::create_only, name_.c_str(), bip::read_write,
                                        bip::permissions(0600));
        block.truncate(static_cast<bip::offset_t>(size));
        bip::mapped_region region(block, bip::read_write);
        auto* bytes = static_cast<std::uint8_t*>(region.get_address());
        std::memset(bytes, 0xEE, size);
        std::strncpy(reinterpret_cast<char*>(bytes + 4), queueName, 32);
        if (size >= 296) {
            const std::uint8_t bits[4] = {0x00, 0x04, 0, 0};
            std::memcpy(bytes + 36, bits, sizeof bits);
            bytes[40] = 0xC1;
            bytes[295] = 0x03;
        }
    }

    const std::uint32_t hostId_ = 0x7A000000u + static_cast<std::uint32_t>(::getpid());
    const std::string name_ = ServerAddressName(plat::LoginName(), hostId_);
};

TEST_F(ServerAddressBlockTest, ReadsTheQueueNameAndKeyOfAFullBlock)
{
    Publish(kServerAddressSize, "EngineQueue_1");
    std::uint8_t buffer[kServerAddressSize] = {};
    ASSERT_TRUE(ReadServerAddress(hostId_, buffer));
    CServerAddress address;
    ASSERT_TRUE(address.Parse(buffer));
    EXPECT_EQ(address.queueName, "EngineQueue_1");
    EXPECT_EQ(address.key.bits, 1024u);
    EXPECT_EQ(address.key.modulus[0], 0xC1);
    EXPECT_EQ(address.key.exponent[127], 0x03);
    EXPECT_EQ(buffer[547], 0xEE);
}

TEST_F(ServerAddressBlockTest, OddSizesAreCutFilledOrRefused)
{
    struct Case {
        std::size_t size;
        bool readable;
    };
    for (const Case c : {Case {1000, true}, Case {300, true}, Case {100, false}}) {
        Publish(c.size, "Q");
        std::uint8_t buffer[kServerAddressSize];
        std::memset(buffer, 0x55, sizeof buffer);
        EXPECT_EQ(ReadServerAddress(hostId_, buffer), c.readable) << c.size;
        if (c.readable) {
            EXPECT_EQ(buffer[547], c.size >= kServerAddressSize ? 0xEE : 0x00) << c.size;
        }
        ipctest::RemoveSharedObject(name_);
    }
    std::uint8_t buffer[kServerAddressSize];
    EXPECT_FALSE(ReadServerAddress(hostId_, buffer));
}

TEST_F(ServerAddressBlockTest, OnlyABlockThatIsNotOursIsLogged)
{
    // Other tests write into the same log: only lines naming this test's block count.
    const auto* log = dynamic_cast<CWriterFile*>(GetLogWriter());
    ASSERT_NE(log, nullptr);
    const auto linesNamingTheBlock = [&] {
        std::ifstream in(log->FilePath());
        std::string line;
        int count = 0;
        while (std::getline(in, line))
            count += line.find(name_) != std::string::npos ? 1 : 0;
        return count;
    };
    // No block at all is the usual start-up case (no engine yet): refused without a word.
    std::uint8_t buffer[kServerAddressSize];
    EXPECT_FALSE(ReadServerAddress(hostId_, buffer));
    EXPECT_EQ(linesNamingTheBlock(), 0);

    // A link planted under the block's name is someone else's doing: refused and logged.
    ASSERT_EQ(::symlink("/dev/null", ("/dev/shm/" + name_).c_str()), 0);
    EXPECT_FALSE(ReadServerAddress(hostId_, buffer));
    EXPECT_EQ(linesNamingTheBlock(), 1);
}

TEST(ServerAddressParseTest, RefusesUnusableQueueNames)
{
    std::uint8_t block[kServerAddressSize] = {};
    CServerAddress address;
    EXPECT_FALSE(address.Parse(block));
    std::memset(block + 4, 'a', 32);
    EXPECT_FALSE(address.Parse(block));
    std::strcpy(reinterpret_cast<char*>(block + 4), "../x");
    EXPECT_FALSE(address.Parse(block));
}

}  // namespace
