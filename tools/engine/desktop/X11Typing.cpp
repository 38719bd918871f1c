#include "X11Typing.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "plat/sys/Text.h"

namespace Morvane {

namespace {

struct Stroke {
    KeyCode code;
    bool shift;
};

// A key of the current map that types `symbol` without AltGr: its code, and whether Shift
// is needed.
std::optional<Stroke> KeyInMap(Display* display, KeySym symbol)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    if (code == 0)
        return std::nullopt;
    for (int level : {0, 1}) {
        if (XkbKeycodeToKeysym(display, code, 0, level) == symbol)
            return Stroke {code, level == 1};
    }
    return std::nullopt;
}

// Key codes the keyboard map leaves without any symbol.
std::vector<KeyCode> SpareKeyCodes(Display* display)
{
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(display, &first, &last);
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perCode);
    std::vector<KeyCode> spare;
    if (!map)
        return spare;
    for (int code = first; code <= last; ++code) {
        const KeySym* symbols = map + static_cast<std::ptrdiff_t>(code - first) * perCode;
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && symbols[i] == NoSymbol;
        if (empty)
            spare.push_back(static_cast<KeyCode>(code));
    }
    XFree(map);
    return spare;
}

void SetKeySymbol(Display* display, KeyCode code, KeySym symbol)
{
    KeySym both[2] = {symbol, symbol};  // the same with and without Shift
    XChangeKeyboardMapping(display, code, 2, both, 1);
}

// A client looks the new map up when it hears of the change; it must have done so before
// the key arrives, and must still see it when it reads the key.
constexpr auto kMapSettles = std::chrono::milliseconds(20);
constexpr auto kMapInUse = std::chrono::milliseconds(60);

void Press(Display* display, const std::vector<Stroke>& strokes)
{
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    for (const Stroke& stroke : strokes) {
        if (stroke.shift)
            XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeKeyEvent(display, stroke.code, True, CurrentTime);
        XTestFakeKeyEvent(display, stroke.code, False, CurrentTime);
        if (stroke.shift)
            XTestFakeKeyEvent(display, shift, False, CurrentTime);
    }
    XFlush(display);
}

}  // namespace

KeySym KeySymOfCharacter(char32_t character)
{
    if (character == U'\n' || character == U'\r')
        return XK_Return;
    if (character == U'\t')
        return XK_Tab;
    if (character < 0x20 || (character >= 0x7F && character < 0xA0))
        return 0;
    if (character <= 0xFF)
        return character;
    return 0x01000000 | character;
}

std::vector<char32_t> DecodeUtf8(std::string_view text)
{
    std::vector<char32_t> characters;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || !plat::IsValidUtf8(text.substr(i, length))) {
            ++i;
            continue;
        }
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        characters.push_back(code);
        i += length;
    }
    return characters;
}

void TypeText(Display* display, std::string_view utf8)
{
    const std::vector<char32_t> characters = DecodeUtf8(utf8);
    std::vector<KeyCode> spare;
    bool spareLooked = false;
    std::size_t next = 0;
    while (next < characters.size()) {
        // As much of the text as the spare codes allow for the symbols the map lacks.
        std::map<KeySym, KeyCode> borrowed;
        std::vector<Stroke> strokes;
        for (; next < characters.size(); ++next) {
            const KeySym symbol = KeySymOfCharacter(characters[next]);
            if (symbol == 0)
                continue;
            if (auto stroke = KeyInMap(display, symbol)) {
                strokes.push_back(*stroke);
                continue;
            }
            if (auto known = borrowed.find(symbol); known != borrowed.end()) {
                strokes.push_back({known->second, false});
                continue;
            }
            if (!spareLooked) {
                spare = SpareKeyCodes(display);
                spareLooked = true;
            }
            if (spare.empty())
                continue;  // a map with no free code: such characters cannot be typed
            if (borrowed.size() == spare.size())
                break;
            const KeyCode code = spare[borrowed.size()];
            borrowed.emplace(symbol, code);
            strokes.push_back({code, false});
        }
        if (!borrowed.empty()) {
            for (const auto& [symbol, code] : borrowed)
                SetKeySymbol(display, code, symbol);
            XSync(display, False);
            std::this_thread::sleep_for(kMapSettles);
        }
        Press(display, strokes);
        if (!borrowed.empty()) {
            XSync(display, False);
            std::this_thread::sleep_for(kMapInUse);
            for (const auto& [symbol, code] : borrowed)
                SetKeySymbol(display, code, NoSymbol);
            XSync(display, False);
        }
    }
}

}  // namespace Morvane
