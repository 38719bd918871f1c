#pragma once

#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

#include "ipc/MsgPack.h"

namespace google::protobuf {
class Message;
}

namespace Morvane {

// One JSON line per message the engine receives or sends:
//   {"dir":"in","type":3,"name":"MT_RUN_MACRO","packet_id":..,"flags":..,"result":0,
//    "source_id":..,"message":{"macro_id":"demo"}}
// "message" is the payload as protobuf JSON (null for an empty payload); "error" says why a
// payload could not be read. Session keys never appear in it.
class CTranscript {
public:
    enum class Direction { In, Out };

    // No file: every record is dropped.
    explicit CTranscript(const std::string& path);
    bool Enabled() const { return file_.is_open(); }

    void Record(Direction direction, const Common::CPackHeader& header,
                const google::protobuf::Message* message, std::string_view error = {});

    // The JSON line without its line feed (for tests of the format).
    static std::string Line(Direction direction, const Common::CPackHeader& header,
                            const google::protobuf::Message* message, std::string_view error);

private:
    std::mutex mutex_;
    std::ofstream file_;
};

}  // namespace Morvane
