/*
 * Appends one JSON line per message sent or received to a transcript file. Each line holds the
 * header fields, the message as protobuf JSON and an optional error. Without a path nothing is
 * opened, and Record does nothing.
 */
#include "Transcript.h"

#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>

#include "engine/MessageTypes.h"

namespace Morvane {

namespace {

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string MessageJson(const google::protobuf::Message& message)
{
    // Works on a copy, so hiding the key leaves the caller's message intact.
    std::unique_ptr<google::protobuf::Message> copy(message.New());
    copy->CopyFrom(message);
    // The session key is the secret of every later payload.
    if (const auto* field = copy->GetDescriptor()->FindFieldByName("private_key");
        field && copy->GetReflection()->HasField(*copy, field))
        copy->GetReflection()->SetString(copy.get(), field, "(hidden)");
    google::protobuf::util::JsonPrintOptions options;
    // Keeps the .proto field names instead of lowerCamelCase.
    options.preserve_proto_field_names = true;
    std::string json;
    if (!google::protobuf::util::MessageToJsonString(*copy, &json, options).ok())
        return "null";
    return json;
}

}  // namespace

CTranscript::CTranscript(const std::string& path)
{
    if (!path.empty())
        file_.open(path, std::ios::app | std::ios::binary);
}

std::string CTranscript::Line(Direction direction, const Common::CPackHeader& header,
                              const google::protobuf::Message* message, std::string_view error)
{
    const VornProto::MessageType* type = VornProto::FindMessageType(header.type);
    std::string line = "{\"dir\":\"";
    line += direction == Direction::In ? "in" : "out";
    line += "\",\"type\":" + std::to_string(header.type);
    // An unknown type number gets a null name, with its number still shown.
    line += ",\"name\":" + (type ? JsonString(type->constant) : std::string("null"));
    line += ",\"packet_id\":" + std::to_string(header.packet_id);
    line += ",\"flags\":" + std::to_string(header.flags);
    line += ",\"result\":" + std::to_string(header.result);
    line += ",\"source_id\":" + std::to_string(header.source_id);
    line += ",\"message\":" + (message ? MessageJson(*message) : std::string("null"));
    if (!error.empty())
        line += ",\"error\":" + JsonString(error);
    return line + "}";
}

void CTranscript::Record(Direction direction, const Common::CPackHeader& header,
                         const google::protobuf::Message* message, std::string_view error)
{
    if (!file_.is_open())
        return;
    // Built before the lock, so only the write itself is serialised; the flush hands each line to
    // the file as it is written.
    const std::string line = Line(direction, header, message, error) + "\n";
    std::lock_guard lock(mutex_);
    file_ << line << std::flush;
}

}  // namespace Morvane
