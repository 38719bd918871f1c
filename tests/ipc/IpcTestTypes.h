#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

// The message types the test peer understands, and the messages it floods a queue with.
namespace ipctest {

constexpr std::uint8_t kEcho = 3;
constexpr std::uint8_t kLateEcho = 4;
constexpr std::uint8_t kQuit = 5;
constexpr std::uint8_t kNeverAnswered = 6;
constexpr std::uint8_t kReady = 9;

constexpr auto kLateAnswerDelay = std::chrono::milliseconds(300);

// What a peer that dies halfway through a message leaves in the slot.
constexpr std::uint8_t kHalfMessageByte = 0xA5;

// Message `number` of `sender`: both numbers, then bytes that follow from them, 8 to 4000 long
// in all, so that a receiver can tell a whole message from a damaged one. Messages whose
// numbers differ by a multiple of 256 differ only in the number, so that a sender can make
// them quickly from a few ready ones.
inline std::size_t FloodMessageSize(std::uint32_t sender, std::uint32_t number)
{
    return 8 + ((number % 256) * 977u + sender * 131u) % 3993u;
}

inline std::uint8_t FloodMessageByte(std::uint32_t sender, std::uint32_t number, std::size_t at)
{
    return static_cast<std::uint8_t>(sender * 31u + (number % 256) * 7u + at);
}

inline std::vector<std::uint8_t> FloodMessage(std::uint32_t sender, std::uint32_t number)
{
    std::vector<std::uint8_t> message(FloodMessageSize(sender, number));
    std::memcpy(message.data(), &sender, 4);
    std::memcpy(message.data() + 4, &number, 4);
    for (std::size_t i = 8; i < message.size(); ++i)
        message[i] = FloodMessageByte(sender, number, i);
    return message;
}

struct FloodOrigin {
    std::uint32_t sender;
    std::uint32_t number;
};

// Whose message this is, when it is a whole flood message.
inline std::optional<FloodOrigin> CheckFloodMessage(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return std::nullopt;
    FloodOrigin origin {};
    std::memcpy(&origin.sender, data, 4);
    std::memcpy(&origin.number, data + 4, 4);
    if (size != FloodMessageSize(origin.sender, origin.number))
        return std::nullopt;
    for (std::size_t i = 8; i < size; ++i) {
        if (data[i] != FloodMessageByte(origin.sender, origin.number, i))
            return std::nullopt;
    }
    return origin;
}

}  // namespace ipctest
