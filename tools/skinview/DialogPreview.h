#pragma once

#include <string>

#include "plat/sys/Result.h"
#include "plat/ui/Bitmap.h"

// What to build: a dialog of the current skin, optionally with its tab strip filled.
struct PreviewRequest {
    int skinId = 0;
    // Sample tabs for the dialog's tab strip (control 2001, else its first TabCtrl), each with
    // a page of skin `pageSkinId` below the strip; the window grows by the strip's height,
    // as the main window's does when it shows its strip. 0 leaves the dialog as built.
    int tabs = 0;
    int pageSkinId = 104;
    // The caption text, as a program sets its window title.
    std::string title;
};

// Builds the dialog offscreen with its controls and takes its picture.
plat::Result<plat::Bitmap> RenderDialog(const PreviewRequest& request);
