#include "diag/LogWriter.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>

#include "plat/sys/Folders.h"

namespace Common {

CWriterFile::CWriterFile(const std::string& tempFolder)
{
    const std::string folder = tempFolder + kLogFolder;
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
    // A log that cannot take the record (a full disk, a folder that cannot be made) still
    // leaves it on standard error; the next record tries the file again.
    if (!std::cout) {
        std::cout.clear();
        std::cerr << text << '\n' << std::flush;
    }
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
