#pragma once

#include "plat/ui/Types.h"

class CControlUI;
namespace plat {
class Window;
}

// The one press/hover state machine of buttons, check boxes, radio boxes and labels: mouse
// messages of the control's window set and clear the control's hover and pressed flags
// (entering asks the window for the leave notice). True when a flag changed, so the
// control repaints.
bool TrackPointer(CControlUI& control, plat::Window& window, plat::UINT message);

// The drawing state (ControlState) of a button-like control: disabled, else pressed, else
// normal while the mouse is elsewhere, else focused, else hovered.
int ButtonDrawState(bool enabled, bool pressed, bool mouseOver, bool focused);
