#include "X11Typing.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "plat/sys/Text.h"

namespace Morvane {

namespace {

struct Stroke {
    KeyCode code;
    bool shift;
};

// The keyboard map as it was when typing began. Looked up here rather than through Xlib,
// whose copy may already hold the codes borrowed for an earlier part of the text.
class KeyboardMap {
public:
    explicit KeyboardMap(Display* display)
    {
        int last = 0;
        XDisplayKeycodes(display, &first_, &last);
        KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first_), last - first_ + 1, &perCode_);
        if (!map)
            return;
        symbols_.assign(map, map + static_cast<std::ptrdiff_t>(last - first_ + 1) * perCode_);
        XFree(map);
    }

    // A key that types `symbol` without AltGr: its code, and whether Shift is needed. Codes
    // in `skipped` do not count.
    std::optional<Stroke> Find(KeySym symbol, const std::set<KeyCode>& skipped) const
    {
        for (int level : {0, 1}) {
            for (std::size_t code = 0; perCode_ > level && code < Codes(); ++code) {
                if (symbols_[code * perCode_ + level] == symbol && !skipped.count(static_cast<KeyCode>(first_ + code)))
                    return Stroke {static_cast<KeyCode>(first_ + code), level == 1};
            }
        }
        return std::nullopt;
    }

    // Key codes without any symbol.
    std::vector<KeyCode> Spare() const
    {
        std::vector<KeyCode> spare;
        for (std::size_t code = 0; code < Codes(); ++code) {
            const auto symbols = symbols_.begin() + static_cast<std::ptrdiff_t>(code * perCode_);
            if (std::all_of(symbols, symbols + perCode_, [](KeySym symbol) { return symbol == NoSymbol; }))
                spare.push_back(static_cast<KeyCode>(first_ + code));
        }
        return spare;
    }

private:
    std::size_t Codes() const { return perCode_ > 0 ? symbols_.size() / perCode_ : 0; }

    int first_ = 0;
    int perCode_ = 0;
    std::vector<KeySym> symbols_;
};

// Gives each code of `codes` (ascending) the symbol beside it, or none: one request per run
// of adjacent codes, since every request makes each client fetch the whole map again.
void SetKeySymbols(Display* display, const std::vector<std::pair<KeyCode, KeySym>>& codes)
{
    for (std::size_t start = 0; start < codes.size();) {
        std::size_t end = start + 1;
        while (end < codes.size() && codes[end].first == codes[end - 1].first + 1)
            ++end;
        std::vector<KeySym> symbols;
        for (std::size_t i = start; i < end; ++i)
            symbols.insert(symbols.end(), 2, codes[i].second);  // the same with and without Shift
        XChangeKeyboardMapping(display, codes[start].first, 2, symbols.data(), static_cast<int>(end - start));
        start = end;
    }
    XSync(display, False);
    // Every change is told to every client, this one too; nothing else reads this
    // connection's events, so they would pile up.
    XEvent event;
    while (XCheckTypedEvent(display, MappingNotify, &event))
        XRefreshKeyboardMapping(&event.xmapping);
}

// A client looks the new map up when it hears of the change; it must have done so before
// the keys arrive, and must still find it when it reads them, which may be long after they
// were sent when it is busy with each key. Nothing tells when it has: these are generous
// for a busy machine.
constexpr auto kMapSettles = std::chrono::milliseconds(40);
constexpr auto kMapInUse = std::chrono::milliseconds(150);
constexpr auto kMapInUsePerKey = std::chrono::milliseconds(10);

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

std::chrono::steady_clock::time_point CKeyLender::ClientsDone() const
{
    return keysReadBy_ + kMapInUse;
}

void CKeyLender::AwaitClients() const
{
    std::this_thread::sleep_until(ClientsDone());
}

void CKeyLender::Type(std::string_view utf8)
{
    const std::vector<char32_t> characters = plat::DecodeUtf8(utf8);
    const KeyboardMap keyboard(display_);
    std::set<KeyCode> lentBefore;  // in `keyboard`, with symbols that may change below
    for (const auto& entry : lent_)
        lentBefore.insert(entry.second);
    std::vector<KeyCode> free = keyboard.Spare();
    std::size_t next = 0;
    while (next < characters.size()) {
        // As much of the text as the codes allow: free ones first, then lent ones that this
        // part does not use.
        std::vector<std::pair<KeyCode, KeySym>> changes;
        std::set<KeyCode> used;
        std::vector<Stroke> strokes;
        for (; next < characters.size(); ++next) {
            const KeySym symbol = KeySymOfCharacter(characters[next]);
            if (symbol == 0)
                continue;
            if (auto known = lent_.find(symbol); known != lent_.end()) {
                used.insert(known->second);
                strokes.push_back({known->second, false});
                continue;
            }
            if (auto stroke = keyboard.Find(symbol, lentBefore)) {
                strokes.push_back(*stroke);
                continue;
            }
            KeyCode code = 0;
            if (!free.empty()) {
                code = free.back();
                free.pop_back();
            } else {
                const auto reusable = std::find_if(lent_.begin(), lent_.end(), [&](const auto& entry) { return !used.count(entry.second); });
                if (reusable == lent_.end()) {
                    if (lent_.empty())
                        continue;  // a map with no free code: such characters cannot be typed
                    break;
                }
                code = reusable->second;
                lent_.erase(reusable);
                AwaitClients();  // the code typed something else before
            }
            lent_.emplace(symbol, code);
            used.insert(code);
            changes.emplace_back(code, symbol);
            strokes.push_back({code, false});
        }
        if (!changes.empty()) {
            std::sort(changes.begin(), changes.end());
            SetKeySymbols(display_, changes);
            std::this_thread::sleep_for(kMapSettles);
        }
        Press(display_, strokes);
        lastKey_ = std::chrono::steady_clock::now();
        keysReadBy_ = std::max(keysReadBy_, lastKey_) + kMapInUsePerKey * static_cast<int>(strokes.size());
    }
}

void CKeyLender::GiveBack()
{
    if (lent_.empty())
        return;
    AwaitClients();
    std::vector<std::pair<KeyCode, KeySym>> cleared;
    for (const auto& entry : lent_)
        cleared.emplace_back(entry.second, NoSymbol);
    std::sort(cleared.begin(), cleared.end());
    SetKeySymbols(display_, cleared);
    lent_.clear();
}

}  // namespace Morvane
