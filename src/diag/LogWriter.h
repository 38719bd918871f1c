#pragma once

#include <fstream>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>

#include "diag/LogRecord.h"

namespace Common {

// Where error records go.
class CWriter {
public:
    virtual ~CWriter() = default;
    // Writes the text and a line feed.
    virtual void Write(const std::string& text) = 0;
};

// The day's log file "<temp>/VornLog/YYYYMMDD.log". It takes over the process's standard
// output stream, so that stray output lands in the log too; the old stream buffer is given
// back when the writer goes away. A record the file cannot take goes to standard error.
class CWriterFile : public CWriter {
public:
    explicit CWriterFile(const std::string& tempFolder);
    ~CWriterFile() override;

    void Write(const std::string& text) override;
    const std::string& FilePath() const { return path_; }

private:
    std::string path_;
    std::ofstream file_;
    std::streambuf* oldBuffer_ = nullptr;
    std::mutex mutex_;
};

// The process-wide writer, created on first use (also when threads race to it) and kept
// until the process is gone.
CWriter* GetLogWriter();

// Writes one record: an empty line, "YYYYMMDD hh:mm:ss<ERROR>:", and the formatted message
// cut to 511 characters. Texts from outside are passed as an argument of "%s", never as the format.
void WriteError(CWriter* writer, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace Common
