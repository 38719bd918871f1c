#pragma once

#include <cstdint>

#include "TalvenVersion.h"

namespace Morvane {

// Result bytes of the engine's answers; 0 is success. They stay below the transport's codes
// (12 and up), so that a host can tell the two apart.
constexpr std::uint8_t kResultOk = 0;
constexpr std::uint8_t kResultBadRequest = 1;    // the payload does not decipher or parse
constexpr std::uint8_t kResultUnknownMacro = 2;
constexpr std::uint8_t kResultBadMacro = 3;      // unreadable, damaged or not valid macro text
constexpr std::uint8_t kResultBusy = 4;          // the macro is already running
constexpr std::uint8_t kResultNotRunning = 5;
constexpr std::uint8_t kResultUnsupported = 6;   // a request type the engine does not serve
constexpr std::uint8_t kResultRefused = 7;       // a registration refused on purpose, a disabled macro
constexpr std::uint8_t kResultFailed = 8;        // e.g. the user-variable file cannot be written

// The version the engine reports: the one its file's version note carries.
constexpr const char* kEngineVersion = TALVEN_VERSION_TEXT;

}  // namespace Morvane
