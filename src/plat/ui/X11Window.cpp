/*
 * Stacks one top-level widget directly below another on X11 through XCB, and says whether the
 * platform can stack windows at all. StackBelow climbs both windows' trees to the child of the
 * root, which is the window manager's frame for a managed window. An unframed window is restacked
 * directly; for a framed one the window manager is asked by a client message to the root. Off X11,
 * StackBelow does nothing and X11WindowId returns 0.
 */
#include "plat/ui/X11Window.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace plat::detail {

namespace {

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

xcb_connection_t* Connection() {
    auto* app = qGuiApp;
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// The window's ancestor just below the root: the window manager's frame around a managed
// window, or the window itself when nothing framed it.
xcb_window_t TopOf(xcb_connection_t* c, xcb_window_t window, xcb_window_t& root) {
    // The climb stops after 16 levels and costs one server round trip per level.
    for (int depth = 0; depth < 16; ++depth) {
        const std::unique_ptr<xcb_query_tree_reply_t, FreeReply> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        // A failed query returns the window reached so far.
        if (!tree) return window;
        root = tree->root;
        if (tree->parent == tree->root || tree->parent == XCB_NONE) return window;
        window = tree->parent;
    }
    return window;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

}  // namespace

bool HasWindowStacking() {
    const QString platform = QGuiApplication::platformName();
    // The offscreen and minimal platforms have no window system whose stacking could be changed.
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

std::uint32_t X11WindowId(QWidget* widget) {
    if (!widget || !OnX11()) return 0;
    // winId creates a native window for the widget if it has none yet.
    return static_cast<std::uint32_t>(widget->winId());
}

void StackBelow(QWidget* widget, QWidget* above) {
    xcb_connection_t* c = OnX11() ? Connection() : nullptr;
    if (!c) return;
    const auto self = static_cast<xcb_window_t>(widget->winId());
    const auto sibling = static_cast<xcb_window_t>(above->winId());
    xcb_window_t root = XCB_NONE;
    const xcb_window_t selfTop = TopOf(c, self, root);
    const xcb_window_t siblingTop = TopOf(c, sibling, root);
    // Nothing is done when both windows share one top window or no root was learnt.
    if (selfTop == siblingTop || root == XCB_NONE) return;
    if (selfTop == self) {
        // Not framed (unmanaged, or no window manager runs): stack it below the other's top.
        const std::uint32_t values[] = {siblingTop, XCB_STACK_MODE_BELOW};
        xcb_configure_window(c, self, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    } else {
        // A managed window: the window manager stacks it (_NET_RESTACK_WINDOW, from a pager).
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = self;
        event.type = Atom(c, "_NET_RESTACK_WINDOW");
        event.data.data32[0] = 2;
        // The sibling is the client window, not its frame, since the window manager resolves
        // frames itself.
        event.data.data32[1] = sibling;
        event.data.data32[2] = XCB_STACK_MODE_BELOW;
        // Sending to the root with these masks is how a window manager receives such a request.
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    // XCB buffers requests, so the flush sends them now rather than with some later request.
    xcb_flush(c);
}

}  // namespace plat::detail
