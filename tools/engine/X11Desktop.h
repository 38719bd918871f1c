#pragma once

#include <memory>

#include "Desktop.h"

namespace Morvane {

class CEngineLog;

// The X display named by DISPLAY: keys, pointer and clicks through XTest, global hotkeys
// through key grabs on the root window (every hotkey mode grabs the same way here), screen
// captures, windows and the clipboard. Empty when DISPLAY is not set or the display cannot
// be opened; the reason is logged.
std::unique_ptr<IDesktop> OpenX11Desktop(CEngineLog& log);

// Puts the desktop's X error handler back after a library replaced it: Xlib has one
// handler for the whole process.
void RestoreX11ErrorHandler();

}  // namespace Morvane
