#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/ui/Types.h"

// Input as the user would give it, delivered through the window system (tests, tools).
// Points are in the client coordinates of `hwnd`; the event goes to the deepest window or
// control part under the point, as real input does.
namespace plat::test {

void MouseMove(HWND hwnd, Point p);
void MouseDown(HWND hwnd, Point p, bool right = false);
void MouseUp(HWND hwnd, Point p, bool right = false);
void Click(HWND hwnd, Point p);
// Press, release, double-click press, release: what the system delivers for a double click.
void DoubleClick(HWND hwnd, Point p);
void Wheel(HWND hwnd, Point p, int delta);
// The mouse leaves whatever window it was last moved over.
void MouseAway();
// A key pressed and released; `text` is what the key types (may be empty).
void Key(HWND hwnd, UINT virtualKey, std::u32string_view text = {}, bool shift = false);
// Types UTF-8 text key by key; "\n" presses Return.
void TypeText(HWND hwnd, std::string_view utf8);
// The items of the popup menu on screen (a context menu), empty when none is open.
std::vector<std::string> PopupMenuItems();
void ClosePopups();
// The window manager's close button.
void CloseFromWindowManager(HWND hwnd);
// The window manager minimises or restores a top-level window (its own buttons, a taskbar).
void MinimizeFromWindowManager(HWND hwnd);
void RestoreFromWindowManager(HWND hwnd);
// Another program's window becomes the active one.
void ActivateOtherApplication();
// Handles what is queued, for up to `milliseconds`, or until `done` returns true.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 2000);
void Pump(int milliseconds = 0);

}  // namespace plat::test
