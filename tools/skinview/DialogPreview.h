#pragma once

#include <functional>
#include <string>

#include "plat/sys/Result.h"
#include "plat/ui/Bitmap.h"
#include "plat/ui/Types.h"

// What to build: a dialog of the current skin, optionally with its tab strip filled.
struct PreviewRequest {
    int skinId = 0;
    // Sample pages of skin `pageSkinId`, each a tab of the dialog's tab strip (control 2001,
    // else its first TabCtrl). As in the main window, one page fills the dialog from the
    // page's offset and hides the strip; more pages lie below the strip, and the window grows
    // by its height. 0 leaves the dialog as built.
    int tabs = 0;
    int pageSkinId = 104;
    // The caption text, as a program sets its window title; empty keeps the skin's.
    std::string title;
};

// Builds the dialog offscreen with its controls and takes its picture. The script page (104),
// alone or as a sample page, has its button groups placed for its size.
plat::Result<plat::Bitmap> RenderDialog(const PreviewRequest& request);

// Builds the same dialog and shows it on the desktop, centred, until the user closes it as
// the program's windows close: with the skin's close button, the window manager's, or Esc.
// The skin's minimise button minimises it. `shown` hears of the window once it shows, from
// its message loop.
plat::Status ShowDialog(const PreviewRequest& request, const std::function<void(plat::HWND)>& shown);
