/*
 * Checks that GetSystemMetrics returns fixed standard sizes and the real screen size, and that
 * GetSysColor returns the standard colour scheme. Out-of-range indexes give 0 and black.
 * GetSysColorBrush must return a non-null brush of the matching colour for every index, and
 * aliases of the same colour must share one brush object.
 */
#include <gtest/gtest.h>

#include "plat/ui/App.h"
#include "plat/ui/DC.h"
#include "plat/ui/SystemMetrics.h"

namespace plat {
namespace {

TEST(SystemMetricsTest, FixedMetricsAreWindowsStandardValues) {
    InitWindowSystem();
    // -1 and 1000 are out-of-range indexes, and each must give 0.
    const std::pair<int, int> fixed[] = {
        {SM_CXICON, 32}, {SM_CYICON, 32},   {SM_CXSMICON, 16},  {SM_CXEDGE, 2},    {SM_CYEDGE, 2},
        {SM_CXBORDER, 1}, {SM_CYBORDER, 1}, {SM_CXVSCROLL, 17}, {SM_CYHSCROLL, 17}, {SM_CXDLGFRAME, 3},
        {-1, 0},          {1000, 0},
    };
    for (const auto& [index, value] : fixed) EXPECT_EQ(GetSystemMetrics(index), value) << index;
    // The screen's size is the real one (the offscreen screen here).
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
}

TEST(SystemMetricsTest, ColoursAreTheStandardSchemeAndBrushesMatch) {
    // -1 and 31 fall outside the colour table and must come back black.
    const std::pair<int, COLORREF> colours[] = {
        {COLOR_BTNFACE, RGB(240, 240, 240)},    {COLOR_3DFACE, RGB(240, 240, 240)},
        {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_HIGHLIGHT, RGB(0, 120, 215)},
        {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)}, {COLOR_WINDOW, RGB(255, 255, 255)},
        {COLOR_WINDOWTEXT, RGB(0, 0, 0)},        {COLOR_GRAYTEXT, RGB(109, 109, 109)},
        {COLOR_BTNSHADOW, RGB(160, 160, 160)},   {COLOR_INFOBK, RGB(255, 255, 225)},
        {-1, RGB(0, 0, 0)},                      {31, RGB(0, 0, 0)},
    };
    for (const auto& [index, colour] : colours) {
        EXPECT_EQ(GetSysColor(index), colour) << index;
        // The brush checks also run for the out-of-range indexes, so those get a real black brush
        // rather than a null one.
        EXPECT_FALSE(GetSysColorBrush(index).IsNull());
        EXPECT_EQ(GetSysColorBrush(index).Color(), colour) << index;
    }
    // COLOR_3DFACE and COLOR_BTNFACE name the same colour, and the returned references must point
    // to the same brush object.
    EXPECT_EQ(&GetSysColorBrush(COLOR_3DFACE), &GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace
}  // namespace plat
