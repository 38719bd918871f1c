/*
 * Appends time-stamped lines to a per-day file in the temporary folder and copies each line to
 * standard error, with one mutex keeping lines from interleaving.
 */
#include "EngineLog.h"

#include <iostream>

#include "diag/LogWriter.h"
#include "plat/sys/Folders.h"

namespace Morvane {

CEngineLog::CEngineLog(const std::string& tempFolder)
{
    const std::string folder = tempFolder + "VornLog/";
    // When the folder cannot be made, the file stays closed and lines go to standard error only.
    if (plat::CreateFolders(folder)) {
        path_ = folder + "Morvane-" + Common::LogFileName();
        file_.open(path_, std::ios::app | std::ios::binary);
    }
}

void CEngineLog::Write(const std::string& text)
{
    const std::string line = Common::LogTimeStamp() + " " + text + "\n";
    std::lock_guard lock(mutex_);
    if (file_.is_open())
        file_ << line << std::flush;
    std::cerr << line << std::flush;
}

}  // namespace Morvane
