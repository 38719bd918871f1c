#pragma once

namespace Morvane {

// The settings windows live inside the hosts' page windows, which Qt knows only as foreign
// windows: a window with a parent is no top-level window, so Qt's accessibility lists none
// of them and screen readers never reach their rows. The application's accessible object
// lists them beside the top-level windows. Call before Qt starts, so that no plain
// application object is made first.
void InstallEmbeddedAccessibility();

}  // namespace Morvane
