#pragma once

#include <chrono>
#include <cstdint>

// The message types the test peer understands.
namespace ipctest {

constexpr std::uint8_t kEcho = 3;
constexpr std::uint8_t kLateEcho = 4;
constexpr std::uint8_t kQuit = 5;
constexpr std::uint8_t kNeverAnswered = 6;
constexpr std::uint8_t kReady = 9;

constexpr auto kLateAnswerDelay = std::chrono::milliseconds(300);

}  // namespace ipctest
