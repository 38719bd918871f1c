/*
 * Checks how a client finds the server's address. The shared-memory block name is built from the
 * login and the host id in hex. ReadServerAddress copies the block into a kServerAddressSize
 * buffer, and CServerAddress::Parse takes the queue name and RSA public key from it. A fixture
 * publishes hand-built blocks under a host id derived from the process id and removes them in
 * TearDown. Further tests cover blocks of odd size, silent refusal of a missing block, logged
 * refusal of links, blocks others may write and other users' blocks, and queue names that parsing
 * must refuse.
 */
#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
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
    // The host id is written in uppercase hex without padding: 9 gives "9" and 0xAB gives "AB".
    EXPECT_EQ(ServerAddressName("alice", 9), "VornSrvNameAddr_alice_9");
    EXPECT_EQ(ServerAddressName("bob", 0xAB), "VornSrvNameAddr_bob_AB");
}

// Host ids of their own keep these blocks apart from a real engine's (host id 9).
class ServerAddressBlockTest : public ::testing::Test {
protected:
    void TearDown() override { ipctest::RemoveSharedObject(name_); }

    // Fills the block with 0xEE and puts the queue name at offset 4 (up to 32 bytes). When the
    // block reaches byte 295, it also writes the key size 1024 as a little-endian word at 36, the
    // first modulus byte at 40 and the last exponent byte at 295.
    void Publish(std::size_t size, const char* queueName)
    {
        // create_only fails when the name already exists, so each Publish must follow a removal of
        // the previous block.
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
    // Byte 547 carries the block's 0xEE fill, showing the copy reached that far.
    EXPECT_EQ(buffer[547], 0xEE);
}

TEST_F(ServerAddressBlockTest, OddSizesAreCutFilledOrRefused)
{
    struct Case {
        std::size_t size;
        bool readable;
    };
    // A 1000-byte block is read as usual, a 300-byte block is read with the rest zero-filled, and
    // a 100-byte block is refused.
    for (const Case c : {Case {1000, true}, Case {300, true}, Case {100, false}}) {
        Publish(c.size, "Q");
        std::uint8_t buffer[kServerAddressSize];
        // The buffer is pre-filled with 0x55, so a 0x00 at byte 547 must have been written by
        // ReadServerAddress.
        std::memset(buffer, 0x55, sizeof buffer);
        EXPECT_EQ(ReadServerAddress(hostId_, buffer), c.readable) << c.size;
        if (c.readable) {
            EXPECT_EQ(buffer[547], c.size >= kServerAddressSize ? 0xEE : 0x00) << c.size;
        }
        ipctest::RemoveSharedObject(name_);
    }
    std::uint8_t buffer[kServerAddressSize];
    // Every block was removed in the loop, so there is nothing left to read.
    EXPECT_FALSE(ReadServerAddress(hostId_, buffer));
}

TEST_F(ServerAddressBlockTest, OnlyABlockThatIsNotOursIsLogged)
{
    // Other tests write into the same log: only lines naming this test's block count.
    const auto* log = dynamic_cast<CWriterFile*>(GetLogWriter());
    // The counting below needs the log to be a file.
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

    // What someone else planted under the block's name, or a block others may write to,
    // is refused and logged, however whole the block looks.
    const std::string path = "/dev/shm/" + name_;
    struct Case {
        const char* planted;
        std::function<bool()> plant;
    };
    const Case cases[] = {
        {"a link", [&] { return ::symlink("/dev/null", path.c_str()) == 0; }},
        {"a block others may write",
         [&] {
             Publish(kServerAddressSize, "Q");
             // Mode 0622 lets group and others write to the block.
             return ::chmod(path.c_str(), 0622) == 0;
         }},
        {"another user's block",
         [&] {
             Publish(kServerAddressSize, "Q");
             // Giving the block to another uid normally needs privilege; without it plant() fails
             // and the case is skipped.
             return ::chown(path.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) == 0;
         }},
    };
    int logged = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planted);
        // Clears the previous case's object first, so that Publish's create_only and symlink can
        // succeed.
        ipctest::RemoveSharedObject(name_);
        if (!c.plant()) {
            std::printf("skipped: %s cannot be planted by this user\n", c.planted);
            continue;
        }
        EXPECT_FALSE(ReadServerAddress(hostId_, buffer));
        // Each refused case adds exactly one line that names the block.
        EXPECT_EQ(linesNamingTheBlock(), ++logged);
    }
}

TEST(ServerAddressParseTest, RefusesUnusableQueueNames)
{
    std::uint8_t block[kServerAddressSize] = {};
    CServerAddress address;
    // An all-zero block has an empty queue name.
    EXPECT_FALSE(address.Parse(block));
    std::memset(block + 4, 'a', 32);
    // 32 'a' bytes fill the whole name field with no terminator inside it.
    EXPECT_FALSE(address.Parse(block));
    std::strcpy(reinterpret_cast<char*>(block + 4), "../x");
    // A name with ".." and '/' is refused.
    EXPECT_FALSE(address.Parse(block));
}

}  // namespace
