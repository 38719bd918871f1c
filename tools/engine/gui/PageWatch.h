#pragma once

#include <QAbstractNativeEventFilter>
#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

struct xcb_connection_t;

namespace Morvane {

// Follows the hosts' page windows, which belong to other processes, through Qt's own X
// connection: Qt reports a foreign window as 0 x 0 and never tells of its end, so the
// engine asks the X server for their structure events itself. Lives on Qt's thread.
class CPageWatch : public QAbstractNativeEventFilter {
public:
    struct Events {
        std::function<void(std::uint32_t window, QSize size)> resized;
        // The window is gone, and with it every child window the engine had put into it.
        std::function<void(std::uint32_t window)> destroyed;
    };

    explicit CPageWatch(Events events);
    CPageWatch(const CPageWatch&) = delete;
    CPageWatch& operator=(const CPageWatch&) = delete;
    ~CPageWatch() override;

    // Starts following `window`: its size, or nothing when there is no such window or it is
    // a screen's root.
    std::optional<QSize> Watch(std::uint32_t window);
    void Unwatch(std::uint32_t window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool SelectEvents(std::uint32_t window, std::uint32_t mask);

    Events events_;
    xcb_connection_t* connection_;
    std::set<std::uint32_t> watched_;
};

}  // namespace Morvane
