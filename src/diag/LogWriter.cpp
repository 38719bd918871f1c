#include "diag/LogWriter.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "plat/sys/Folders.h"

namespace Common {
namespace {

constexpr std::size_t kMessageLimit = 511;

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

CWriterFile::CWriterFile(const std::string& tempFolder)
{
    const std::string folder = tempFolder + "VornLog/";
    plat::CreateFolders(folder);
    path_ = folder + LogFileName();
    file_.open(path_, std::ios::out | std::ios::app | std::ios::binary);
    oldBuffer_ = std::cout.rdbuf(file_.rdbuf());
}

CWriterFile::~CWriterFile()
{
    std::cout.rdbuf(oldBuffer_);
}

void CWriterFile::Write(const std::string& text)
{
    // One insertion per record under a lock: records of different threads never interleave.
    std::lock_guard lock(mutex_);
    std::cout << text << '\n' << std::flush;
}

CWriter* GetLogWriter()
{
    // Never destroyed: receiving threads and the destructors of other statics may still write
    // while the process ends, in whatever order the runtime tears the statics down.
    static CWriterFile* const writer = new CWriterFile(plat::TempFolder());
    return writer;
}

void WriteError(CWriter* writer, const char* format, ...)
{
    if (!writer)
        return;
    char message[kMessageLimit + 1];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    writer->Write(FormatRecord(LogTimeStamp(), message));
}

}  // namespace Common
