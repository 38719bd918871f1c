#include "PageWatch.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace Morvane {

namespace {

struct FreeXcb {
    void operator()(void* block) const { std::free(block); }
};
template <typename T>
using XcbPointer = std::unique_ptr<T, FreeXcb>;

}  // namespace

CPageWatch::CPageWatch(Events events)
    : events_(std::move(events)),
      connection_(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection())
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CPageWatch::~CPageWatch()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
    for (std::uint32_t window : watched_)
        SelectEvents(window, XCB_EVENT_MASK_NO_EVENT);
}

bool CPageWatch::SelectEvents(std::uint32_t window, std::uint32_t mask)
{
    // Checked, so that an error for a window that is gone comes back here instead of
    // landing in Qt's event queue as a warning.
    const xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(connection_, window, XCB_CW_EVENT_MASK, &mask);
    return !XcbPointer<xcb_generic_error_t>(xcb_request_check(connection_, cookie));
}

std::optional<QSize> CPageWatch::Watch(std::uint32_t window)
{
    // Events first: a window that goes after its size was read is still reported.
    if (!SelectEvents(window, XCB_EVENT_MASK_STRUCTURE_NOTIFY))
        return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    const XcbPointer<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), &error));
    std::free(error);
    // A screen's root is no page: a window in it would cover the screen.
    if (!geometry || geometry->root == window) {
        SelectEvents(window, XCB_EVENT_MASK_NO_EVENT);
        return std::nullopt;
    }
    watched_.insert(window);
    return QSize(geometry->width, geometry->height);
}

void CPageWatch::Unwatch(std::uint32_t window)
{
    if (watched_.erase(window))
        SelectEvents(window, XCB_EVENT_MASK_NO_EVENT);
}

bool CPageWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (configure->event == configure->window && watched_.contains(configure->window))
            events_.resized(configure->window, QSize(configure->width, configure->height));
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (destroy->event == destroy->window && watched_.erase(destroy->window))
            events_.destroyed(destroy->window);
        break;
    }
    default:
        break;
    }
    // Qt has no business with these windows; it may look all the same.
    return false;
}

}  // namespace Morvane
