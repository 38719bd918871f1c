#pragma once

#include "plat/ui/Types.h"

// Where the main window's parts go once the page area is known.
struct MainWindowLayout {
    plat::Size page;          // every page's size
    plat::Size window;        // the new window size
    int captionButtonsShift;  // how far the caption buttons move sideways
    int tabHeight;            // the strip's height; the pages move down by it
};

// The page area (the largest macro settings window, as large as the engine says, brought to
// what a screen holds) with the pages' bottom band of `band` pixels below it; the window is a
// page plus a one-pixel frame on each side and the 31-pixel caption; the caption buttons keep
// their distance from the right edge; a tab strip that is shown adds its height.
MainWindowLayout ComputeMainWindowLayout(plat::Size pageArea, int band, int oldClientWidth, int tabHeight);
