#pragma once

// Private to the window layer: what only the X11 window system (Qt's xcb platform) gives.

#include <cstdint>

class QWidget;

namespace plat::detail {

// Whether top-level windows have a stacking order here (not on the offscreen platform).
bool HasWindowStacking();
// The widget's X11 window id, made native on demand; 0 off X11.
std::uint32_t X11WindowId(QWidget* widget);
// Puts the top-level `widget` directly below the top-level `above`.
void StackBelow(QWidget* widget, QWidget* above);

}  // namespace plat::detail
