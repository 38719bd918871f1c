/*
 * Turns the page area, band, old client width and tab height into one MainWindowLayout, bounding
 * each page extent before any other size is derived from it.
 */
#include "ui/MainWindowLayout.h"

#include "plat/ui/ScreenBounds.h"

MainWindowLayout ComputeMainWindowLayout(plat::Size pageArea, int band, int oldClientWidth, int tabHeight)
{
    MainWindowLayout layout;
    layout.page = {plat::BoundWindowExtent(pageArea.cx), plat::BoundWindowExtent(pageArea.cy) + band};
    // Example: a 605 × 101 page with a 24-pixel tab strip gives a 607 × 156 window.
    layout.window = {layout.page.cx + 2, layout.page.cy + 31 + tabHeight};
    layout.captionButtonsShift = layout.page.cx - oldClientWidth + 1;
    layout.tabHeight = tabHeight;
    return layout;
}
