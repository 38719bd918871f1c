#pragma once

#include <X11/Xlib.h>

#include <string_view>
#include <vector>

namespace Morvane {

// The X key symbol that types `character`: Latin-1 as it is, others as Unicode keysyms;
// newline and tab as Return and Tab; 0 for other control characters.
KeySym KeySymOfCharacter(char32_t character);

// The characters of UTF-8 `text`; a byte that starts no valid character is skipped.
std::vector<char32_t> DecodeUtf8(std::string_view text);

// Types `utf8` into the focused window through XTest, whatever the keyboard layout: a
// character with no key in the current map gets a spare key code for the time it is typed,
// and the map is put back afterwards.
void TypeText(Display* display, std::string_view utf8);

}  // namespace Morvane
