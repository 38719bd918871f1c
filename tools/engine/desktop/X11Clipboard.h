#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

namespace Morvane {

// Texts larger than this are neither served nor taken: serving them would need the
// incremental transfer, which the engine does not offer.
constexpr std::size_t kMaxClipboardText = 4 << 20;

// The engine's side of the CLIPBOARD selection: it owns the selection through `owner`, a
// window of the connection whose events the desktop's event thread reads, and answers the
// requests of other programs there while it owns it.
class CClipboardOwner {
public:
    CClipboardOwner(Display* display, Window owner);

    // Any thread: takes the selection; false when the server gave it to someone else or the
    // text is too large.
    bool Take(std::string utf8);
    // What the engine serves, while it owns the selection.
    std::optional<std::string> Owned() const;
    // The event thread: answers SelectionRequest, forgets the text on SelectionClear.
    // False for other events.
    bool Handle(const XEvent& event);

private:
    void Answer(const XSelectionRequestEvent& request);

    Display* display_;
    Window owner_;
    Atom clipboard_, targets_, utf8_, text_;
    mutable std::mutex mutex_;
    std::optional<std::string> served_;
};

// Asks the CLIPBOARD's owner for its text as UTF-8 through `requestor`, a window of
// `display` whose events nobody else reads; empty when nobody owns it, the owner does not
// answer before `wait` is over, or the text is larger than kMaxClipboardText.
std::optional<std::string> FetchClipboard(Display* display, Window requestor, std::chrono::milliseconds wait);

}  // namespace Morvane
