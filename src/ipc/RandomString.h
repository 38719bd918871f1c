#pragma once

#include <cstddef>
#include <string>

namespace Common {

// The 64 characters random names and keys are made of. "_" stands at both ends, so it
// comes up twice as often as any other character.
inline constexpr char kRandomAlphabet[] =
    "_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";

constexpr std::size_t kQueueNameLength = 12;
constexpr std::size_t kSessionKeyLength = 8;

// `length` characters of the alphabet drawn from the system's cryptographic generator:
// queue names, session keys and verify keys must not be guessable from the time or the
// process id. Empty when the generator fails.
std::string RandomString(std::size_t length);

}  // namespace Common
