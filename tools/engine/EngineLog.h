#pragma once

#include <fstream>
#include <mutex>
#include <string>

namespace Morvane {

// The engine's own log: "<temporary folder>VornLog/Morvane-YYYYMMDD.log", one time-stamped
// line per event, also written to standard error. Macros' "log" lines land here too.
class CEngineLog {
public:
    explicit CEngineLog(const std::string& tempFolder);
    void Write(const std::string& text);
    const std::string& Path() const { return path_; }

private:
    std::mutex mutex_;
    std::string path_;
    std::ofstream file_;
};

}  // namespace Morvane
