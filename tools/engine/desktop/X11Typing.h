#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <map>
#include <string_view>

namespace Morvane {

// The X key symbol that types `character`: Latin-1 as it is, others as Unicode keysyms;
// newline and tab as Return and Tab; 0 for other control characters.
KeySym KeySymOfCharacter(char32_t character);

// Types into the focused window through XTest, whatever the keyboard layout: a character
// with no key in the map is lent a key code the map leaves free. Lent codes keep their
// symbols from one text to the next, so that typing one character at a time changes the
// map once per new character, until they are given back. One connection, used by one
// thread at a time.
class CKeyLender {
public:
    explicit CKeyLender(Display* display) : display_(display) {}

    void Type(std::string_view utf8);
    bool Lends() const { return !lent_.empty(); }
    // When the last key was sent.
    std::chrono::steady_clock::time_point LastKey() const { return lastKey_; }
    // When a client busy with each key can have read the keys sent so far.
    std::chrono::steady_clock::time_point ClientsDone() const;
    // Puts the map back as it was, once clients can have read the keys sent with it.
    void GiveBack();

private:
    void AwaitClients() const;

    Display* display_;
    std::map<KeySym, KeyCode> lent_;
    std::chrono::steady_clock::time_point lastKey_ {};
    // When a client reading one key after another reaches the last key sent: keys sent
    // while it is still busy queue behind the earlier ones.
    std::chrono::steady_clock::time_point keysReadBy_ {};
};

}  // namespace Morvane
