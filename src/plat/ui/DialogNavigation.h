#pragma once

// Private to the window layer: the keyboard interface of dialogs (Tab and Shift+Tab
// between WS_TABSTOP controls, Enter for the default push button, Esc for IDCANCEL; a
// control keeps keys through WM_GETDLGCODE).

#include "plat/ui/Types.h"

namespace plat::detail {

// The dialog keys (Tab, Enter, Esc) for the dialog around the focused window `focus`, as
// IsDialogMessage handles them: whether the key was used.
bool HandleDialogKey(HWND focus, UINT vk, bool shift);
// DM_GETDEFID's default answer: the first BS_DEFPUSHBUTTON control's id with DC_HASDEFID,
// or 0.
LRESULT DefaultPushButtonId(HWND dialog);

}  // namespace plat::detail
