#pragma once

#include <string>
#include <vector>

#include "plat/ui/Types.h"

namespace plat {

// What a window is to assistive technology (a screen reader).
enum class AccessibleRole {
    Client,       // a plain window
    Dialog,       // a top-level window
    PushButton,
    CheckBox,
    RadioButton,
    StaticText,
    Slider,
    PageTabList,  // a strip of tabs, whose items are its tabs
    PageTab,
};

// A part of a window that has no window of its own (a tab of a tab strip).
struct AccessibleItem {
    AccessibleRole role = AccessibleRole::PageTab;
    std::string name;
    Rect rect;  // client coordinates of the window; empty while the item is not shown
    bool selected = false;
};

struct AccessibleDescription {
    AccessibleRole role = AccessibleRole::Client;
    std::string name;
    std::string description;
    bool checkable = false;
    bool checked = false;
    std::vector<AccessibleItem> items;
};

// Sent when assistive technology asks about a window: lParam points to an
// AccessibleDescription that already holds the defaults (role Dialog for a top-level window,
// Client otherwise; the window text as the name, else the text of a tooltip on the whole
// window). Window classes and procedures change what they know better. The number sits in
// the registered range, as the tray's message does.
constexpr UINT WM_GETACCESSIBLE = 0xC001;
// Assistive technology does the default action of item wParam (an index into `items`).
constexpr UINT WM_ACCESSIBLEACTION = 0xC002;

// The description of `hwnd`, defaults and answer together.
AccessibleDescription DescribeAccessible(HWND hwnd);

enum class AccessibleChange { Checked, Name, Selection };
// Tells assistive technology that something of the description changed (for Selection,
// `item` is the newly selected item). Nothing happens while no one listens.
void NotifyAccessible(HWND hwnd, AccessibleChange change, int item = -1);

// Whether the window's top-level window shows keyboard cues: once a key moved the focus in
// it (Tab, or the arrows of a control that moves with them), its focused control draws a
// focus mark; a mouse user never sees one.
bool KeyboardCuesShown(HWND hwnd);
void ShowKeyboardCues(HWND hwnd);

}  // namespace plat
