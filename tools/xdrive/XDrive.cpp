#include "XDrive.h"

#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace xdrive {

namespace {

struct FreeWithXFree {
    void operator()(unsigned char* data) const { XFree(data); }
};

// A window property as XGetWindowProperty gives it: its type, the size of its items in bits
// (8, 16 or 32, which Xlib hands out as longs) and how many there are; no data when the
// window has no such property or cannot be asked.
struct Property {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    std::unique_ptr<unsigned char, FreeWithXFree> data;
};

Property ReadProperty(_XDisplay* display, WindowId window, const char* name, Atom type, long maxItems)
{
    Property property;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, maxItems, False, type,
                           &property.type, &property.format, &property.count, &after, &data) == Success)
        property.data.reset(data);
    return property;
}

// The value of a property that holds one 32-bit item.
std::optional<unsigned long> SingleValue(const Property& property)
{
    if (!property.data || property.count != 1 || property.format != 32)
        return std::nullopt;
    return *reinterpret_cast<const unsigned long*>(property.data.get());
}

std::optional<std::string> TextProperty(_XDisplay* display, WindowId window, const char* name, Atom type)
{
    const Property property = ReadProperty(display, window, name, type, 4096);
    if (!property.data || property.type != type || property.format != 8)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(property.data.get()), property.count);
}

int PidOf(_XDisplay* display, WindowId window)
{
    const auto pid = SingleValue(ReadProperty(display, window, "_NET_WM_PID", XA_CARDINAL, 1));
    return pid ? static_cast<int>(*pid) : 0;
}

std::string WindowType(_XDisplay* display, WindowId window)
{
    const auto atom = SingleValue(ReadProperty(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM, 1));
    std::string type;
    if (char* name = atom ? XGetAtomName(display, static_cast<Atom>(*atom)) : nullptr) {
        type = name;
        XFree(name);
    }
    constexpr std::string_view prefix = "_NET_WM_WINDOW_TYPE_";
    return type.rfind(prefix, 0) == 0 ? type.substr(prefix.size()) : type;
}

std::vector<WindowId> ChildIds(_XDisplay* display, WindowId parent)
{
    ::Window root = 0;
    ::Window parentOut = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    std::vector<WindowId> out;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count))
        return out;
    out.assign(children, children + count);
    if (children)
        XFree(children);
    return out;
}

// Visits the windows below `window` depth first, down to `levels` levels below its
// children; `visit` says whether to go on below the window it was given.
void WalkBelow(const Display& display, WindowId window, int levels,
               const std::function<bool(const WindowInfo&)>& visit)
{
    for (const WindowInfo& child : display.Children(window)) {
        if (visit(child) && levels > 0)
            WalkBelow(display, child.id, levels - 1, visit);
    }
}

// Windows can go while they are looked at; their errors are no reason to end the program.
int IgnoreErrors(_XDisplay*, XErrorEvent*) { return 0; }

}  // namespace

std::optional<Display> Display::Open(const std::string& name)
{
    _XDisplay* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display)
        return std::nullopt;
    XSetErrorHandler(IgnoreErrors);
    return Display(display);
}

Display::~Display()
{
    if (display_)
        XCloseDisplay(display_);
}

Display::Display(Display&& other) noexcept : display_(other.display_) { other.display_ = nullptr; }

Display& Display::operator=(Display&& other) noexcept
{
    if (this != &other) {
        if (display_)
            XCloseDisplay(display_);
        display_ = other.display_;
        other.display_ = nullptr;
    }
    return *this;
}

bool Display::HasXTest() const
{
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(display_, &event, &error, &major, &minor);
}

std::optional<WindowInfo> Display::Describe(WindowId window) const
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes))
        return std::nullopt;
    WindowInfo info;
    info.id = window;
    info.viewable = attributes.map_state == IsViewable;
    info.overrideRedirect = attributes.override_redirect;
    ::Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &info.box.x, &info.box.y, &child);
    info.box.width = attributes.width;
    info.box.height = attributes.height;
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    if (auto name = TextProperty(display_, window, "_NET_WM_NAME", utf8))
        info.name = *name;
    else if (auto plain = TextProperty(display_, window, "WM_NAME", XA_STRING))
        info.name = *plain;
    XClassHint hint{};
    if (XGetClassHint(display_, window, &hint)) {
        if (hint.res_name)
            info.kind = hint.res_name;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    info.pid = PidOf(display_, window);
    info.type = WindowType(display_, window);
    return info;
}

std::vector<WindowInfo> Display::Children(WindowId parent) const
{
    std::vector<WindowInfo> out;
    for (WindowId id : ChildIds(display_, parent)) {
        if (auto info = Describe(id))
            out.push_back(*info);
    }
    return out;
}

std::vector<WindowInfo> Display::Descendants(WindowId parent) const
{
    std::vector<WindowInfo> out;
    WalkBelow(*this, parent, 16, [&](const WindowInfo& window) {
        out.push_back(window);
        return true;
    });
    return out;
}

std::vector<WindowInfo> Display::WindowsOf(int pid) const
{
    // A window of the process ends the search down its branch: what lies below it are its
    // own child windows, which may carry the process id too.
    std::vector<WindowInfo> out;
    WalkBelow(*this, DefaultRootWindow(display_), 4, [&](const WindowInfo& window) {
        if (window.pid != pid)
            return true;
        out.push_back(window);
        return false;
    });
    return out;
}

std::optional<WindowInfo> Display::WaitForWindow(int pid, const std::string& name,
                                                 std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (const WindowInfo& window : WindowsOf(pid)) {
            if (window.viewable && (name.empty() || window.name == name))
                return window;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void Display::MovePointer(int x, int y) const
{
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XFlush(display_);
}

void Display::Click(int x, int y, unsigned button) const
{
    MovePointer(x, y);
    // A short rest lets the program see the pointer arrive before the press, as a hand would.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XFlush(display_);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XFlush(display_);
}

bool Display::Key(const std::string& keysymName) const
{
    const KeySym symbol = XStringToKeysym(keysymName.c_str());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
    if (code == 0)
        return false;
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XFlush(display_);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
    return true;
}

void Display::Focus(WindowId window) const
{
    XRaiseWindow(display_, window);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XFlush(display_);
}

Box Display::Screen() const
{
    const int screen = DefaultScreen(display_);
    return {0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

std::vector<std::uint8_t> Display::Capture(const Box& box) const
{
    std::vector<std::uint8_t> rgba;
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), box.x, box.y, static_cast<unsigned>(box.width),
                              static_cast<unsigned>(box.height), AllPlanes, ZPixmap);
    if (!image)
        return rgba;
    // Only true-colour screens, whose pixels hold each channel in a mask of its own.
    if (!image->red_mask || !image->green_mask || !image->blue_mask) {
        XDestroyImage(image);
        return rgba;
    }
    rgba.reserve(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height) * 4);
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            rgba.push_back(static_cast<std::uint8_t>((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask)));
            rgba.push_back(static_cast<std::uint8_t>((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask)));
            rgba.push_back(static_cast<std::uint8_t>((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask)));
            rgba.push_back(255);
        }
    }
    XDestroyImage(image);
    return rgba;
}

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height)
{
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace xdrive
