// Arbitrary bytes as a macro file, plain and encoded: the parser and the decoder must give
// a value or a clear error, never crash; what decodes must encode and decode back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "MacroScript.h"
#include "engine/MacroCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto script = Morvane::ParseMacro(bytes); !script && script.Error().empty())
        std::abort();
    if (auto text = VornMacro::Decode(bytes)) {
        auto again = VornMacro::Encode(*text);
        if (!again || *VornMacro::Decode(*again) != *text)
            std::abort();
        [[maybe_unused]] auto script = Morvane::ParseMacro(*text);
    }
    return 0;
}
