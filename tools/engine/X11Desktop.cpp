#include "X11Desktop.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "EngineLog.h"
#include "app/HotkeyText.h"
#include "desktop/X11Capture.h"
#include "desktop/X11Clipboard.h"
#include "desktop/X11ErrorTrap.h"
#include "desktop/X11Typing.h"
#include "desktop/X11VirtualKeys.h"
#include "desktop/X11Windows.h"

namespace Morvane {

namespace {

// Grabs fail asynchronously; the handler notes that one did (another client holds the key).
std::atomic<bool> grabRefused {false};

int OnXError(Display*, XErrorEvent* error)
{
    CountXError();
    if (error->error_code == BadAccess)
        grabRefused = true;
    return 0;
}

unsigned ModifierMask(std::uint16_t modifiers)
{
    return ((modifiers & HOTKEYF_SHIFT) ? ShiftMask : 0u) | ((modifiers & HOTKEYF_CONTROL) ? ControlMask : 0u) |
           ((modifiers & HOTKEYF_ALT) ? Mod1Mask : 0u);
}

// Caps Lock and Num Lock must not stop a hotkey from working.
constexpr unsigned kIgnoredMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned kHotkeyMasks = ShiftMask | ControlMask | Mod1Mask;

constexpr int kMaxWheelSteps = 1000;
constexpr auto kClipboardWait = std::chrono::seconds(2);
constexpr auto kGiveBackKeysAfter = std::chrono::seconds(1);

class X11Desktop : public IDesktop {
public:
    X11Desktop(Display* input, Display* events, CEngineLog& log)
        : input_(input),
          events_(events),
          log_(log),
          root_(DefaultRootWindow(events_)),
          wakeWindow_(XCreateSimpleWindow(events_, root_, 0, 0, 1, 1, 0, 0, 0)),
          requestor_(XCreateSimpleWindow(input_, DefaultRootWindow(input_), 0, 0, 1, 1, 0, 0, 0)),
          clipboard_(events_, wakeWindow_)
    {
        capture_.emplace(input_);
        wakeAtom_ = XInternAtom(events_, "MORVANE_WAKE", False);
        // Keys held down repeat; a hotkey acts once per press.
        XkbSetDetectableAutoRepeat(events_, True, nullptr);
        XFlush(events_);
        thread_ = std::thread([this] { EventLoop(); });
        giveBackThread_ = std::thread([this] { GiveBackWhenIdle(); });
    }

    ~X11Desktop() override
    {
        {
            std::lock_guard lock(inputMutex_);
            closing_ = true;
        }
        typed_.notify_all();
        giveBackThread_.join();
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        Wake();
        thread_.join();
        capture_.reset();
        XDestroyWindow(events_, wakeWindow_);
        XCloseDisplay(events_);
        XDestroyWindow(input_, requestor_);
        XCloseDisplay(input_);
    }

    void Key(Hotkey key, KeyAction action) override
    {
        std::lock_guard lock(inputMutex_);
        const KeyCode code = XKeysymToKeycode(input_, KeySymOf(key.key));
        if (code == 0) {
            log_.Write("the display has no key for " + HotkeyText(key.key, key.modifiers, 0));
            return;
        }
        std::vector<KeyCode> modifiers;
        for (const auto& [flag, symbol] : {std::pair{HOTKEYF_CONTROL, XK_Control_L}, std::pair{HOTKEYF_SHIFT, XK_Shift_L},
                                           std::pair{HOTKEYF_ALT, XK_Alt_L}}) {
            if (key.modifiers & flag)
                modifiers.push_back(XKeysymToKeycode(input_, symbol));
        }
        if (action != KeyAction::Up) {
            for (KeyCode modifier : modifiers)
                XTestFakeKeyEvent(input_, modifier, True, CurrentTime);
            XTestFakeKeyEvent(input_, code, True, CurrentTime);
        }
        if (action != KeyAction::Down) {
            XTestFakeKeyEvent(input_, code, False, CurrentTime);
            for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
                XTestFakeKeyEvent(input_, *modifier, False, CurrentTime);
        }
        XFlush(input_);
    }

    void Move(int x, int y) override
    {
        std::lock_guard lock(inputMutex_);
        XTestFakeMotionEvent(input_, -1, x, y, CurrentTime);
        XFlush(input_);
    }

    void MoveBy(int dx, int dy) override
    {
        std::lock_guard lock(inputMutex_);
        XTestFakeRelativeMotionEvent(input_, dx, dy, CurrentTime);
        XFlush(input_);
    }

    ScreenPoint Pointer() override
    {
        std::lock_guard lock(inputMutex_);
        Window rootOf = None, child = None;
        int x = 0, y = 0, windowX = 0, windowY = 0;
        unsigned mask = 0;
        XQueryPointer(input_, DefaultRootWindow(input_), &rootOf, &child, &x, &y, &windowX, &windowY, &mask);
        return {x, y};
    }

    void Button(MouseButton button, ButtonAction action) override
    {
        std::lock_guard lock(inputMutex_);
        const auto number = static_cast<unsigned>(button);
        const int clicks = action == ButtonAction::Double ? 2 : 1;
        for (int i = 0; i < clicks; ++i) {
            if (action != ButtonAction::Up)
                XTestFakeButtonEvent(input_, number, True, CurrentTime);
            if (action != ButtonAction::Down)
                XTestFakeButtonEvent(input_, number, False, CurrentTime);
        }
        XFlush(input_);
    }

    void Wheel(int steps) override
    {
        // X reports the wheel as buttons: 4 away from the user, 5 towards.
        const unsigned number = steps > 0 ? 4 : 5;
        std::lock_guard lock(inputMutex_);
        for (int i = 0; i < std::min(std::abs(steps), kMaxWheelSteps); ++i) {
            XTestFakeButtonEvent(input_, number, True, CurrentTime);
            XTestFakeButtonEvent(input_, number, False, CurrentTime);
        }
        XFlush(input_);
    }

    void Type(std::string_view utf8) override
    {
        {
            std::lock_guard lock(inputMutex_);
            lender_.Type(utf8);
        }
        typed_.notify_all();
    }

    std::optional<Picture> Capture(ScreenRect region) override
    {
        std::lock_guard lock(inputMutex_);
        return capture_->Grab(region);
    }

    std::vector<WindowInfo> Windows() override
    {
        std::lock_guard lock(inputMutex_);
        return ListWindows(input_);
    }

    std::optional<WindowInfo> ActiveWindow() override
    {
        std::lock_guard lock(inputMutex_);
        return FindActiveWindow(input_);
    }

    bool Activate(unsigned long windowId) override
    {
        std::lock_guard lock(inputMutex_);
        return ActivateWindow(input_, windowId);
    }

    bool SetClipboard(std::string utf8) override
    {
        return clipboard_.Take(std::move(utf8));
    }

    std::optional<std::string> Clipboard() override
    {
        // The engine's own text is not asked of the server: the event thread that would
        // answer may be waiting for this very thread.
        if (auto owned = clipboard_.Owned())
            return owned;
        std::lock_guard lock(inputMutex_);
        return FetchClipboard(input_, requestor_, kClipboardWait);
    }

    void Bell() override
    {
        std::lock_guard lock(inputMutex_);
        XBell(input_, 0);
        XFlush(input_);
    }

    void SetHotkeys(std::vector<HotkeyBinding> bindings) override
    {
        std::unique_lock lock(mutex_);
        if (stopping_)
            return;
        pending_ = std::move(bindings);
        const std::uint64_t wanted = ++requested_;
        lock.unlock();
        Wake();
        lock.lock();
        applied_.wait(lock, [&] { return appliedCount_ >= wanted || stopping_; });
    }

private:
    struct Grab {
        KeyCode code;
        unsigned mask;
        std::function<void()> action;
    };

    // The event thread owns its connection; other threads reach it with a client message.
    void Wake()
    {
        std::lock_guard lock(inputMutex_);
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = wakeWindow_;
        event.xclient.message_type = wakeAtom_;
        event.xclient.format = 32;
        XSendEvent(input_, wakeWindow_, False, NoEventMask, &event);
        XFlush(input_);
    }

    // Lent key codes go back to the map once nothing was typed for a while.
    void GiveBackWhenIdle()
    {
        std::unique_lock lock(inputMutex_);
        while (!closing_) {
            if (!lender_.Lends()) {
                typed_.wait(lock);
                continue;
            }
            // Waiting here rather than in GiveBack lets other calls use the connection meanwhile.
            const auto due = std::max(lender_.LastKey() + kGiveBackKeysAfter, lender_.ClientsDone());
            if (std::chrono::steady_clock::now() >= due)
                lender_.GiveBack();
            else
                typed_.wait_until(lock, due);
        }
        lender_.GiveBack();
    }

    void EventLoop()
    {
        for (;;) {
            XEvent event;
            XNextEvent(events_, &event);
            if (clipboard_.Handle(event))
                continue;
            if (event.type == KeyPress) {
                const unsigned mask = event.xkey.state & kHotkeyMasks;
                for (const Grab& grab : grabs_) {
                    if (grab.code == event.xkey.keycode && grab.mask == mask)
                        grab.action();
                }
                continue;
            }
            if (event.type != ClientMessage || event.xclient.window != wakeWindow_)
                continue;
            std::unique_lock lock(mutex_);
            if (stopping_) {
                lock.unlock();
                Regrab({});
                applied_.notify_all();
                return;
            }
            if (pending_) {
                std::vector<HotkeyBinding> bindings = std::move(*pending_);
                pending_.reset();
                const std::uint64_t done = requested_;
                lock.unlock();
                Regrab(bindings);
                lock.lock();
                appliedCount_ = done;
                applied_.notify_all();
            }
        }
    }

    void Regrab(const std::vector<HotkeyBinding>& bindings)
    {
        for (const Grab& grab : grabs_) {
            for (unsigned extra : kIgnoredMasks)
                XUngrabKey(events_, grab.code, grab.mask | extra, root_);
        }
        grabs_.clear();
        for (const HotkeyBinding& binding : bindings) {
            const KeySym symbol = KeySymOf(binding.hotkey.key);
            const KeyCode code = symbol ? XKeysymToKeycode(events_, symbol) : 0;
            if (code == 0) {
                log_.Write("hotkey " + HotkeyText(binding.hotkey.key, binding.hotkey.modifiers, 0) + " (" +
                           binding.what + ") has no key on this display");
                continue;
            }
            const unsigned mask = ModifierMask(binding.hotkey.modifiers);
            grabRefused = false;
            for (unsigned extra : kIgnoredMasks)
                XGrabKey(events_, code, mask | extra, root_, False, GrabModeAsync, GrabModeAsync);
            XSync(events_, False);
            if (grabRefused)
                log_.Write("hotkey " + HotkeyText(binding.hotkey.key, binding.hotkey.modifiers, 0) + " (" +
                           binding.what + ") is taken by another program");
            grabs_.push_back({code, mask, binding.action});
        }
        XSync(events_, False);
    }

    Display* input_;
    Display* events_;
    CEngineLog& log_;
    Window root_;
    Window wakeWindow_;  // also owns the CLIPBOARD selection for the engine
    Window requestor_;   // where other programs put the CLIPBOARD text asked of them
    Atom wakeAtom_ = 0;
    std::optional<CScreenCapture> capture_;  // on the input connection, gone before it
    CKeyLender lender_ {input_};             // on the input connection
    std::condition_variable typed_;          // with inputMutex_
    bool closing_ = false;                   // with inputMutex_
    std::thread giveBackThread_;
    CClipboardOwner clipboard_;              // on the event connection

    std::mutex inputMutex_;  // the input connection, shared by run threads and Wake
    std::mutex mutex_;
    std::condition_variable applied_;
    std::optional<std::vector<HotkeyBinding>> pending_;
    std::uint64_t requested_ = 0;
    std::uint64_t appliedCount_ = 0;
    bool stopping_ = false;
    std::vector<Grab> grabs_;  // the event thread's own
    std::thread thread_;
};

}  // namespace

void RestoreX11ErrorHandler()
{
    XSetErrorHandler(OnXError);
}

std::unique_ptr<IDesktop> OpenX11Desktop(CEngineLog& log)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        log.Write("no DISPLAY: keys and clicks go to the log, hotkeys are not grabbed");
        return nullptr;
    }
    XInitThreads();
    Display* input = XOpenDisplay(name);
    Display* events = input ? XOpenDisplay(name) : nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!events || !XTestQueryExtension(input, &eventBase, &errorBase, &major, &minor)) {
        log.Write(std::string("cannot use display ") + name + (events ? " (no XTEST)" : "") +
                  ": keys and clicks go to the log, hotkeys are not grabbed");
        if (events)
            XCloseDisplay(events);
        if (input)
            XCloseDisplay(input);
        return nullptr;
    }
    XSetErrorHandler(OnXError);
    log.Write(std::string("display ") + name + ": keys and clicks through XTest, hotkeys grabbed");
    return std::make_unique<X11Desktop>(input, events, log);
}

}  // namespace Morvane
