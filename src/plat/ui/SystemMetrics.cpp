/*
 * Supplies fixed Windows-style metrics and colours to the window layer. Every metric is a constant
 * except the screen size, which comes from Qt's primary screen. Colours come from a table indexed
 * by the COLOR_ constants, and brushes for them are built once, on first use, and then shared.
 */
#include "plat/ui/SystemMetrics.h"

#include <QGuiApplication>
#include <QScreen>

#include <array>
#include <vector>

#include "plat/ui/DC.h"
#include "plat/ui/WindowImpl.h"

namespace plat {

namespace {

// This is 31 entries, indexes 0 to COLOR_MENUBAR. The table below must keep one row per index, in
// order, including 25.
constexpr int kColorCount = COLOR_MENUBAR + 1;

constexpr std::array<COLORREF, kColorCount> kColors = {
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(0, 0, 0),        // COLOR_BACKGROUND
    RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
    RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
    RGB(240, 240, 240),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(100, 100, 100),  // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
    RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
    RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
    RGB(171, 171, 171),  // COLOR_APPWORKSPACE
    RGB(0, 120, 215),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240),  // COLOR_BTNFACE
    RGB(160, 160, 160),  // COLOR_BTNSHADOW
    RGB(109, 109, 109),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105),  // COLOR_3DDKSHADOW
    RGB(227, 227, 227),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(0, 0, 0),        // 25 has no colour of its own
    RGB(0, 102, 204),    // COLOR_HOTLIGHT
    RGB(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 120, 215),    // COLOR_MENUHILIGHT
    RGB(240, 240, 240),  // COLOR_MENUBAR
};

QSize PrimaryScreenSize() {
    // The application is ensured first, since Qt reports screens only once it exists. With no
    // primary screen the size is empty, so both metrics give 0.
    detail::EnsureApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

}  // namespace

double DevicePixelRatio() {
    // Unlike the screen size, this does not create the application. qGuiApp is null until one
    // exists, and the answer is then 1.
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN: return PrimaryScreenSize().width();
    case SM_CYSCREEN: return PrimaryScreenSize().height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
    }
}

COLORREF GetSysColor(int index) {
    // Negative indexes and indexes from 31 up give black.
    return index >= 0 && index < kColorCount ? kColors[static_cast<std::size_t>(index)] : RGB(0, 0, 0);
}

const Brush& GetSysColorBrush(int index) {
    // A function-local static is initialised once under the language rules, so the references
    // handed out stay valid for the process.
    static const std::vector<Brush> brushes = [] {
        std::vector<Brush> all;
        // The loop builds one brush more than there are colours. The extra one, at index 31, comes
        // from an out-of-range index and is therefore black.
        for (int i = 0; i <= kColorCount; ++i) all.push_back(Brush::Solid(GetSysColor(i)));
        return all;
    }();
    const bool known = index >= 0 && index < kColorCount;
    // Unknown indexes, such as -1 or 40, both return that black brush at brushes[31].
    return brushes[static_cast<std::size_t>(known ? index : kColorCount)];
}

}  // namespace plat
