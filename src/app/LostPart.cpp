/*
 * Turns a lost package part into one readable line. The part's name comes from its kind, and
 * macros are numbered from 1 for the user.
 */
#include "app/LostPart.h"

namespace {

std::string PartName(const LostPart& lost)
{
    switch (lost.part) {
    case PackagePart::kWhole:
        return "the whole package";
    case PackagePart::kConfiguration:
        return "the configuration (every setting takes its default)";
    case PackagePart::kMacro:
        // macroIndex counts from 0. Example: index 1 with count 3 gives "macros 2 to 4".
        if (lost.macroCount > 1)
            return "macros " + std::to_string(lost.macroIndex + 1) + " to " + std::to_string(lost.macroIndex + lost.macroCount);
        return "macro " + std::to_string(lost.macroIndex + 1);
    case PackagePart::kPluginArchive:
        return "the plug-in archive";
    case PackagePart::kWindowFilesArchive:
        return "the window-files archive";
    case PackagePart::kRunnerArchive:
        return "the runner archive";
    }
    // Reached only for a value outside the listed enumerators.
    return "a part";
}

}  // namespace

std::string LostPart::Describe() const
{
    const std::string name = PartName(*this);
    // Example: entry "a.so" lost from the plug-in archive gives "a.so from the plug-in archive: "
    // followed by the reason.
    return (entry.empty() ? name : entry + " from " + name) + ": " + reason;
}
