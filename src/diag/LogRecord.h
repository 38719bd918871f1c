#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Common {

// The folder below the temporary folder that holds the day's log files.
inline constexpr const char* kLogFolder = "VornLog/";
// Longer messages are cut.
inline constexpr std::size_t kMessageLimit = 511;

// The pieces of a log record.
std::string LogFileName();        // "YYYYMMDD.log" for today
std::string LogTimeStamp();       // "YYYYMMDD hh:mm:ss"
// The record without its final line feed: an empty line, the stamp with "<ERROR>:", and
// the message cut to 511 characters.
std::string FormatRecord(std::string_view stamp, std::string_view message);

}  // namespace Common
