#pragma once

#include "plat/ui/Types.h"

class CIDialogBuilder;

// Where a script page's two button groups go: the skin places them for a page of 605 × 1
// (the smallest settings window and a bottom band at 1); a page of another size moves the
// left group (2000) with its bottom edge and the right group (3000) with its bottom-right
// corner, by the difference from the size they were placed for.
namespace script_page {

constexpr int kLeftGroup = 2000;
constexpr int kRightGroup = 3000;
constexpr plat::Size kSkinPlacedFor{605, 1};

// Moves the groups of `page` from their places for `from` to their places for `to`.
void PlaceButtonGroups(const CIDialogBuilder& page, plat::Size from, plat::Size to);

}  // namespace script_page
