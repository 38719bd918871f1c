#pragma once

#include <string>
#include <vector>

#include "diag/LogWriter.h"
#include "skin/SkinReport.h"

namespace test {

// Hears what the skin tells its author while it lives, instead of the log file.
class SkinLog : public Common::CWriter {
public:
    SkinLog() { skin::SetReportWriter(this); }
    ~SkinLog() override { skin::SetReportWriter(nullptr); }
    SkinLog(const SkinLog&) = delete;
    SkinLog& operator=(const SkinLog&) = delete;

    void Write(const std::string& record) override
    {
        // A record is a blank line, the stamp line, then the message.
        const std::size_t stamp = record.find('\n', 1);
        messages_.push_back(stamp == std::string::npos ? record : record.substr(stamp + 1));
    }

    const std::vector<std::string>& Messages() const { return messages_; }

private:
    std::vector<std::string> messages_;
};

}  // namespace test
