#include "X11Clipboard.h"

#include <X11/Xatom.h>
#include <poll.h>

#include "plat/sys/Text.h"

namespace Morvane {

namespace {

std::string Latin1OfUtf8(std::string_view utf8)
{
    std::string latin1;
    for (char32_t character : plat::DecodeUtf8(utf8))
        latin1.push_back(character <= 0xFF ? static_cast<char>(character) : '?');
    return latin1;
}

std::string Utf8OfLatin1(std::string_view latin1)
{
    std::string utf8;
    for (unsigned char c : latin1)
        plat::AppendUtf8(utf8, c);
    return utf8;
}

}  // namespace

CClipboardOwner::CClipboardOwner(Display* display, Window owner)
    : display_(display),
      owner_(owner),
      clipboard_(XInternAtom(display, "CLIPBOARD", False)),
      targets_(XInternAtom(display, "TARGETS", False)),
      utf8_(XInternAtom(display, "UTF8_STRING", False)),
      text_(XInternAtom(display, "TEXT", False))
{
}

bool CClipboardOwner::Take(std::string utf8)
{
    if (utf8.size() > kMaxClipboardText)
        return false;
    std::lock_guard lock(mutex_);
    served_ = std::move(utf8);
    XSetSelectionOwner(display_, clipboard_, owner_, CurrentTime);
    if (XGetSelectionOwner(display_, clipboard_) == owner_)
        return true;
    served_.reset();
    return false;
}

std::optional<std::string> CClipboardOwner::Owned() const
{
    std::lock_guard lock(mutex_);
    return served_;
}

bool CClipboardOwner::Handle(const XEvent& event)
{
    if (event.type == SelectionClear && event.xselectionclear.window == owner_ &&
        event.xselectionclear.selection == clipboard_) {
        // The clear may be older than the engine taking the selection back.
        std::lock_guard lock(mutex_);
        if (XGetSelectionOwner(display_, clipboard_) != owner_)
            served_.reset();
        return true;
    }
    if (event.type == SelectionRequest && event.xselectionrequest.owner == owner_) {
        Answer(event.xselectionrequest);
        return true;
    }
    return false;
}

void CClipboardOwner::Answer(const XSelectionRequestEvent& request)
{
    // Old clients name no property: the target's own name is used then.
    const Atom property = request.property != None ? request.property : request.target;
    bool answered = false;
    if (request.selection == clipboard_) {
        std::lock_guard lock(mutex_);
        if (served_ && request.target == targets_) {
            const Atom offered[] = {targets_, utf8_, XA_STRING, text_};
            XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 4);
            answered = true;
        } else if (served_ && (request.target == utf8_ || request.target == text_ || request.target == XA_STRING)) {
            const bool latin1 = request.target == XA_STRING;
            const std::string bytes = latin1 ? Latin1OfUtf8(*served_) : *served_;
            XChangeProperty(display_, request.requestor, property, latin1 ? XA_STRING : utf8_, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
            answered = true;
        }
    }
    XEvent reply {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = answered ? property : None;
    reply.xselection.time = request.time;
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    XFlush(display_);
}

namespace {

// Forgets answers to earlier requests that came after they were given up, and what they
// left in `property`, so that they are not taken for the answer to the next one.
void ForgetLateAnswers(Display* display, Window requestor, Atom property)
{
    XSync(display, False);
    XEvent event;
    while (XCheckTypedWindowEvent(display, requestor, SelectionNotify, &event)) {
    }
    XDeleteProperty(display, requestor, property);
}

// Waits for the owner's SelectionNotify to `requestor` answering a request for `target`;
// false when `deadline` passes first.
bool AwaitNotify(Display* display, Window requestor, Atom target, std::chrono::steady_clock::time_point deadline, XEvent& event)
{
    for (;;) {
        if (XCheckTypedWindowEvent(display, requestor, SelectionNotify, &event)) {
            if (event.xselection.target == target)
                return true;
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd connection {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
    }
}

// The text the owner put into `property` of `requestor`, taken and deleted.
std::optional<std::string> TakeText(Display* display, Window requestor, Atom property, Atom utf8)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, requestor, property, 0, static_cast<long>(kMaxClipboardText / 4), True,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success)
        return std::nullopt;
    std::optional<std::string> text;
    // An incremental transfer (type INCR) or a text too large is refused.
    if (data && format == 8 && after == 0 && (type == utf8 || type == XA_STRING)) {
        const std::string_view bytes(reinterpret_cast<const char*>(data), count);
        text = type == utf8 ? std::string(bytes) : Utf8OfLatin1(bytes);
    }
    if (data)
        XFree(data);
    if (after > 0)
        XDeleteProperty(display, requestor, property);
    return text;
}

}  // namespace

std::optional<std::string> FetchClipboard(Display* display, Window requestor, std::chrono::milliseconds wait)
{
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "MORVANE_CLIPBOARD", False);
    if (XGetSelectionOwner(display, clipboard) == None)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // UTF-8 first; an owner that has only Latin-1 refuses it and is asked for STRING.
    for (Atom target : {utf8, static_cast<Atom>(XA_STRING)}) {
        ForgetLateAnswers(display, requestor, property);
        XConvertSelection(display, clipboard, target, property, requestor, CurrentTime);
        XFlush(display);
        XEvent event;
        if (!AwaitNotify(display, requestor, target, deadline, event))
            return std::nullopt;
        if (event.xselection.property != None)
            return TakeText(display, requestor, property, utf8);
    }
    return std::nullopt;
}

}  // namespace Morvane
