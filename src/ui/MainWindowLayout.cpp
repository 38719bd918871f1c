#include "ui/MainWindowLayout.h"

MainWindowLayout ComputeMainWindowLayout(int pageWidth, int pageHeight, int oldClientWidth, int tabHeight)
{
    MainWindowLayout layout;
    layout.window = {pageWidth + 2, pageHeight + 31 + tabHeight};
    layout.captionButtonsShift = pageWidth - oldClientWidth + 1;
    layout.tabHeight = tabHeight;
    return layout;
}
