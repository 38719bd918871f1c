/*
 * Builds the pieces of an error log record from local time using strftime: a daily file name, a
 * stamp for each record, and the record layout.
 */
#include "diag/LogRecord.h"

#include <ctime>

namespace Common {
namespace {

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return local;
}

std::string Format(const char* pattern, const std::tm& time)
{
    char text[32];
    // strftime returns 0 when the text does not fit; the longest pattern here gives 17 characters,
    // well under 32.
    const std::size_t length = std::strftime(text, sizeof text, pattern, &time);
    return std::string(text, length);
}

}  // namespace

std::string LogFileName()
{
    return Format("%Y%m%d", LocalNow()) + ".log";
}

std::string LogTimeStamp()
{
    return Format("%Y%m%d %H:%M:%S", LocalNow());
}

std::string FormatRecord(std::string_view stamp, std::string_view message)
{
    std::string record;
    record.reserve(stamp.size() + message.size() + 16);
    record += '\n';
    record += stamp;
    record += "<ERROR>:\n";
    record += message.substr(0, kMessageLimit);
    return record;
}

}  // namespace Common
