#include "X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <string>

#include "X11ErrorTrap.h"

namespace Morvane {

namespace {

// A window property's items (8-bit items as bytes, 32-bit ones as longs), at most `maxItems`.
struct Property {
    Atom type = None;
    int format = 0;
    std::vector<unsigned char> bytes;
    std::vector<unsigned long> longs;
};

Property ReadProperty(Display* display, Window window, Atom name, long maxItems)
{
    Property property;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, maxItems, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success)
        return property;
    property.type = type;
    property.format = format;
    if (data && format == 8)
        property.bytes.assign(data, data + count);
    else if (data && format == 32)
        property.longs.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data)
        XFree(data);
    return property;
}

Atom Intern(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

std::optional<Window> WindowProperty(Display* display, Window window, const char* name)
{
    const Property property = ReadProperty(display, window, Intern(display, name), 1);
    if (property.type != XA_WINDOW || property.longs.empty() || property.longs[0] == None)
        return std::nullopt;
    return property.longs[0];
}

bool HasProperty(Display* display, Window window, Atom name)
{
    return ReadProperty(display, window, name, 0).type != None;
}

std::string Title(Display* display, Window window)
{
    const Property name = ReadProperty(display, window, Intern(display, "_NET_WM_NAME"), 4096);
    if (name.type == Intern(display, "UTF8_STRING") && !name.bytes.empty())
        return {name.bytes.begin(), name.bytes.end()};
    XTextProperty text {};
    if (!XGetWMName(display, window, &text) || !text.value)
        return {};
    std::string title;
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display, &text, &list, &count) >= Success && list) {
        if (count > 0)
            title = list[0];
        XFreeStringList(list);
    }
    XFree(text.value);
    return title;
}

std::optional<WindowInfo> Describe(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return std::nullopt;
    WindowInfo info;
    info.id = window;
    info.title = Title(display, window);
    XClassHint hint {};
    if (XGetClassHint(display, window, &hint)) {
        if (hint.res_class)
            info.className = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    info.rect = {x - attributes.border_width, y - attributes.border_width, attributes.width + 2 * attributes.border_width,
                 attributes.height + 2 * attributes.border_width};
    // left, right, top, bottom: what the window manager's frame adds around the window.
    const Property extents = ReadProperty(display, window, Intern(display, "_NET_FRAME_EXTENTS"), 4);
    if (extents.longs.size() == 4) {
        const auto [left, right, top, bottom] =
            std::array {static_cast<int>(extents.longs[0]), static_cast<int>(extents.longs[1]),
                        static_cast<int>(extents.longs[2]), static_cast<int>(extents.longs[3])};
        info.rect = {info.rect.x - left, info.rect.y - top, info.rect.width + left + right, info.rect.height + top + bottom};
    }
    return info;
}

std::vector<Window> Children(Display* display, Window parent)
{
    Window root = None, parentOf = None;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> list;
    if (XQueryTree(display, parent, &root, &parentOf, &children, &count) && children) {
        list.assign(children, children + count);
        XFree(children);
    }
    return list;
}

// The client window at or below `frame` that carries WM_STATE, looked for two levels down.
std::optional<Window> ClientOf(Display* display, Window frame, Atom wmState, int levels = 2)
{
    if (HasProperty(display, frame, wmState))
        return frame;
    if (levels == 0)
        return std::nullopt;
    for (Window child : Children(display, frame)) {
        if (auto client = ClientOf(display, child, wmState, levels - 1))
            return client;
    }
    return std::nullopt;
}

// With no window manager no window has WM_STATE: a mapped top-level window that names its
// class is a client.
bool UnmanagedClient(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.override_redirect ||
        attributes.map_state != IsViewable)
        return false;
    return HasProperty(display, window, XA_WM_CLASS);
}

std::vector<Window> ClientWindows(Display* display)
{
    const Window root = DefaultRootWindow(display);
    const Property stacking = ReadProperty(display, root, Intern(display, "_NET_CLIENT_LIST_STACKING"), 1 << 16);
    if (stacking.type == XA_WINDOW && !stacking.longs.empty())
        return {stacking.longs.begin(), stacking.longs.end()};
    const Atom wmState = Intern(display, "WM_STATE");
    std::vector<Window> clients;
    for (Window child : Children(display, root)) {  // bottom to top
        if (auto client = ClientOf(display, child, wmState))
            clients.push_back(*client);
        else if (UnmanagedClient(display, child))
            clients.push_back(child);
    }
    return clients;
}

bool WindowManagerRuns(Display* display)
{
    const auto check = WindowProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
    return check && WindowProperty(display, *check, "_NET_SUPPORTING_WM_CHECK") == check;
}

}  // namespace

std::vector<WindowInfo> ListWindows(Display* display)
{
    XErrorTrap trap(display);  // windows may go while they are looked at
    std::vector<WindowInfo> windows;
    for (Window window : ClientWindows(display)) {
        if (auto info = Describe(display, window))
            windows.push_back(std::move(*info));
    }
    trap.Failed();
    return windows;
}

std::optional<WindowInfo> FindActiveWindow(Display* display)
{
    XErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    std::optional<Window> active = WindowProperty(display, root, "_NET_ACTIVE_WINDOW");
    if (!active) {
        // The client whose window, or one of whose windows, has the focus.
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        const std::vector<Window> clients = ClientWindows(display);
        while (focus != None && focus != PointerRoot && focus != root &&
               std::find(clients.begin(), clients.end(), focus) == clients.end()) {
            Window rootOf = None, parent = None;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, focus, &rootOf, &parent, &children, &count))
                break;
            if (children)
                XFree(children);
            focus = parent;
        }
        if (std::find(clients.begin(), clients.end(), focus) != clients.end())
            active = focus;
    }
    std::optional<WindowInfo> info = active ? Describe(display, *active) : std::nullopt;
    trap.Failed();
    return info;
}

bool ActivateWindow(Display* display, Window window)
{
    XErrorTrap trap(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || trap.Failed())
        return false;
    const Window root = DefaultRootWindow(display);
    if (WindowManagerRuns(display)) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = Intern(display, "_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // asked for by a pager, not by the application
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display);
        return true;
    }
    XMapRaised(display, window);
    XSync(display, False);
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    return !trap.Failed();
}

}  // namespace Morvane
