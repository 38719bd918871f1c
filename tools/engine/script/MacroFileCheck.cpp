#include "MacroFileCheck.h"

#include "MacroScript.h"
#include "engine/MacroCodec.h"

namespace Morvane {

std::vector<std::string> CheckMacroFile(const std::string& path)
{
    auto bytes = VornMacro::ReadMacroFile(path);
    if (!bytes)
        return {path + ": " + bytes.Error()};
    std::string text = std::move(*bytes);
    if (VornMacro::IsEncoded(text)) {
        auto decoded = VornMacro::Decode(text);
        if (!decoded)
            return {path + ": " + decoded.Error()};
        text = std::move(*decoded);
    }
    std::vector<std::string> mistakes = CheckMacro(text);
    for (std::string& mistake : mistakes)
        mistake = path + ": " + mistake;
    return mistakes;
}

}  // namespace Morvane
