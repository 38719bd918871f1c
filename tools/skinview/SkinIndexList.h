#pragma once

#include <string>
#include <vector>

#include "plat/sys/Result.h"

class SkinSource;

// One dialog of the skin index "Skin.xml".
struct SkinIndexEntry {
    int skinId = 0;
    std::string file;  // its description
    int depth = 0;     // 1 for a page listed under a dialog, and so on
    // Empty when the description is there and describes a dialog; otherwise what is wrong.
    std::string problem;
};

// The dialogs the index lists, depth-first in document order.
plat::Result<std::vector<SkinIndexEntry>> ReadSkinIndex(const SkinSource& skin);
// The index as text, one dialog a line, pages indented under their dialog.
std::string FormatSkinIndex(const SkinSource& skin, const std::vector<SkinIndexEntry>& entries);
