#pragma once

#include "plat/ui/Types.h"

class CControlUI;
namespace plat {
class Window;
}

// The one press/hover state machine of buttons, check boxes, radio boxes, labels and tabs,
// fed with the mouse messages of the control's window (and their wParam and lParam). Hover
// follows the pointer over the window; entering asks the window for the leave notice. A
// press holds the control (pressed) until the button is released, wherever the pointer goes
// meanwhile, as a desktop button is held: see ShowsPressed. True when a flag changed, so the
// control repaints.
bool TrackPointer(CControlUI& control, plat::Window& window, plat::UINT message, plat::WPARAM wParam,
                  plat::LPARAM lParam);

// Whether the control shows pressed: held, and the pointer on it. A held control that the
// pointer left shows un-pressed, and pressed again when the pointer comes back.
bool ShowsPressed(const CControlUI& control);

// The drawing state (ControlState) of a button-like control: disabled, else pressed, else
// normal while the mouse is elsewhere, else focused, else hovered.
int ButtonDrawState(bool enabled, bool pressed, bool mouseOver, bool focused);
