/*
 * Moves the page's left group only down and its right group across and down by the size change;
 * for example, 605 × 1 to 705 × 101 moves both 100 down. A group the page lacks is skipped.
 */
#include "ui/ScriptPageLayout.h"

#include "skin/builder/CIDialogBuilder.h"
#include "skin/controls/CControlUI.h"

namespace script_page {

void PlaceButtonGroups(const CIDialogBuilder& page, plat::Size from, plat::Size to)
{
    const int dx = to.cx - from.cx;
    const int dy = to.cy - from.cy;
    if (const auto left = page.FindControl(kLeftGroup))
        left->MoveBy(0, dy);
    if (const auto right = page.FindControl(kRightGroup))
        right->MoveBy(dx, dy);
}

}  // namespace script_page
