#pragma once

#include <cstddef>
#include <string>

// The parts of a package, in the order it holds them.
enum class PackagePart { kWhole, kConfiguration, kMacro, kPluginArchive, kWindowFilesArchive, kRunnerArchive };

// A part of the package, or one entry of its archives, that unpacking could not put on disk:
// because the package is damaged, or because the disk refused it.
struct LostPart {
    PackagePart part = PackagePart::kWhole;
    std::size_t macroIndex = 0;  // for macros: the first one's place in package order, from 0
    std::size_t macroCount = 1;  // for macros: how many, from macroIndex on
    std::string entry = {};      // for an archive: the lost entry's name; empty: the whole archive
    std::string reason = {};
    // The package holds the part whole, but the disk did not take it (full, read-only).
    bool notWritten = false;

    // What was lost and why, for the log and for the user: "macro 2: the package ends inside it".
    std::string Describe() const;
};
