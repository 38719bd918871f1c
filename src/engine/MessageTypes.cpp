/*
 * Makes an empty protobuf message from its short schema name by looking the name up in the
 * generated descriptor pool.
 */
#include "engine/MessageTypes.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <string>

// Links the generated descriptors in, so that the pool below knows every message.
#include "engine/VornEngine.pb.h"

namespace VornProto {

std::unique_ptr<google::protobuf::Message> NewMessage(std::string_view name)
{
    if (name.empty())
        return nullptr;
    // Every name is resolved in _MacroInfo's package, so "_RunMacro_R" is looked up as that
    // package, a dot, then "_RunMacro_R".
    const std::string fullName = std::string(_MacroInfo::descriptor()->file()->package()) + "." +
                                 std::string(name);
    const auto* descriptor =
        google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(fullName);
    if (!descriptor)
        return nullptr;
    const auto* prototype =
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor);
    // New() returns a fresh heap message, which the unique_ptr owns.
    return prototype ? std::unique_ptr<google::protobuf::Message>(prototype->New()) : nullptr;
}

}  // namespace VornProto
