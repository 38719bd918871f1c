/*
 * Reads a macro file through the codec and checks its text, prefixing each mistake, or the one
 * read failure, with the path.
 */
#include "MacroFileCheck.h"

#include "MacroScript.h"
#include "engine/MacroCodec.h"

namespace Morvane {

std::vector<std::string> CheckMacroFile(const std::string& path)
{
    auto file = VornMacro::ReadMacroText(path);
    if (!file)
        return {path + ": " + file.Error()};
    std::vector<std::string> mistakes = CheckMacro(file->text);
    for (std::string& mistake : mistakes)
        mistake = path + ": " + mistake;
    return mistakes;
}

}  // namespace Morvane
