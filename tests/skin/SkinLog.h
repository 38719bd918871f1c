#pragma once

#include <string>
#include <vector>

#include "skin/SkinReport.h"

namespace test {

// Hears what the skin tells its author while it lives.
class SkinLog {
public:
    SkinLog()
    {
        skin::SetReportListener([this](const std::string& message) { messages_.push_back(message); });
    }
    ~SkinLog() { skin::SetReportListener(nullptr); }
    SkinLog(const SkinLog&) = delete;
    SkinLog& operator=(const SkinLog&) = delete;

    const std::vector<std::string>& Messages() const { return messages_; }

private:
    std::vector<std::string> messages_;
};

}  // namespace test
