// talven-skinview: renders a window drawn through the platform layer to a PNG, so that
// anyone can look at what we draw. Usage: talven-skinview [output.png]

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "plat/sys/Process.h"
#include "plat/ui/App.h"
#include "plat/ui/Bitmap.h"
#include "plat/ui/Browser.h"
#include "plat/ui/DC.h"
#include "plat/ui/Edit.h"
#include "plat/ui/Font.h"
#include "plat/ui/Icon.h"
#include "plat/ui/Screenshot.h"
#include "plat/ui/TestInput.h"
#include "plat/ui/Window.h"

namespace {

using namespace plat;

// A soft disc: opaque in the middle, fading out to its edge.
Bitmap Disc(int size, COLORREF color) {
    Bitmap bitmap(size, size);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            const int a = d >= 1 ? 0 : static_cast<int>(255 * (1 - d * d));
            const auto premultiply = [a](int c) { return static_cast<std::uint32_t>(c * a / 255); };
            bitmap.SetPixel(x, y, (static_cast<std::uint32_t>(a) << 24) | (premultiply(GetRValue(color)) << 16) |
                                      (premultiply(GetGValue(color)) << 8) | premultiply(GetBValue(color)));
        }
    }
    return bitmap;
}

class ShowcaseWindow : public Window {
public:
    ShowcaseWindow() : title_({"宋体", 20, FW_BOLD, false, false}), body_({"Microsoft Sans Serif", 14, FW_NORMAL, false, false}) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ERASEBKGND) {
            Paint(*DC::FromWParam(wParam));
            return 1;
        }
        return Window::WindowProc(message, wParam, lParam);
    }

private:
    void Paint(DC& dc) {
        const Rect client = GetClientRect();
        dc.FillSolidRect(client, RGB(10, 142, 216));
        dc.GradientFill({0, 0, client.right, 32}, RGB(0, 106, 180), RGB(10, 142, 216), true);
        dc.GradientFill({10, 200, 310, 230}, RGB(218, 218, 218), RGB(255, 255, 255), false, 20, 20);
        dc.FrameRect({10, 200, 310, 230}, RGB(170, 170, 170));
        dc.FrameRect(client, RGB(0, 106, 180));
        dc.FrameRect({439, 39, 631, 241}, RGB(0, 106, 180));
        const Point triangle[] = {{330, 210}, {336, 216}, {342, 210}};
        dc.Polygon(triangle, RGB(125, 125, 125), RGB(125, 125, 125));
        dc.RoundRect({350, 200, 430, 230}, 4, 4, RGB(127, 157, 185), RGB(255, 255, 255));

        const Bitmap red = Disc(80, RGB(230, 40, 40));
        const Bitmap yellow = Disc(80, RGB(250, 220, 0));
        dc.DrawBitmap({300, 50, 380, 130}, red, {0, 0, 80, 80}, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
        dc.DrawBitmap({340, 70, 420, 150}, yellow, {0, 0, 80, 80}, {AC_SRC_OVER, 0, 160, AC_SRC_ALPHA});
        // The program icon and the two tray icons, at their own size and at tray size.
        int x = 300;
        for (const int id : {128, 149, 151}) {
            if (const Bitmap* icon = LoadIcon(id)) {
                const Rect all{0, 0, icon->Width(), icon->Height()};
                dc.DrawBitmap(Rect::FromSize(x, 155, 24, 24), *icon, all, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
                dc.DrawBitmap(Rect::FromSize(x + 26, 155, 16, 16), *icon, all, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
            }
            x += 46;
        }

        dc.SetBkMode(TRANSPARENT);
        dc.SelectFont(&title_);
        dc.SetTextColor(RGB(255, 255, 255));
        Rect caption{10, 6, 300, 30};
        dc.DrawText("Talven 宏运行器 — 设置", caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        dc.SelectFont(&body_);
        Rect centred{10, 200, 310, 230};
        dc.SetTextColor(RGB(0, 0, 0));
        dc.DrawText("保存当前设置", centred, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        Rect elided{10, 150, 130, 170};
        dc.SetTextColor(RGB(255, 255, 255));
        dc.DrawText("A very long caption that does not fit", elided, DT_SINGLELINE | DT_END_ELLIPSIS);
    }

    Font title_;
    Font body_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string output = argc > 1 ? argv[1] : "skinview.png";
    InitWindowSystem(argc, argv);
    ShowcaseWindow window;
    if (!window.Create({"skinview", WS_POPUP | WS_VISIBLE, 0, Rect::FromSize(0, 0, 640, 250)})) {
        std::fprintf(stderr, "talven-skinview: cannot create the window\n");
        return 1;
    }
    const Font editFont({"Microsoft Sans Serif", 14, FW_NORMAL, false, false});
    Edit edit;
    edit.Create("", WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, Rect::FromSize(10, 50, 270, 90), window.GetSafeHwnd(), 2001);
    edit.SetFont(&editFont);
    edit.SetWindowText("本软件仅供学习交流使用。\r\nNative edit: typed text below.\r\n");
    edit.SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), 0);
    edit.SetFocus();
    test::TypeText(edit.GetSafeHwnd(), "键入的文字 typed");

    // A web view showing a page file, as the instructions page and the web control do.
    const auto pageFolder = std::filesystem::temp_directory_path() / ("talven-skinview-" + std::to_string(plat::Process::CurrentId()));
    std::filesystem::create_directories(pageFolder);
    std::ofstream(pageFolder / "page.htm")
        << "<html><head><title>说明</title></head><body style=\"background:#ffffff;font-size:13px\">"
           "<h3 style=\"color:#0a8ed8\">软件说明</h3><p>网页控件：<b>粗体</b>、<i>斜体</i>和"
           "<a href=\"https://example.org\" target=\"_blank\">新窗口链接</a>。</p>"
           "<ul><li>没有边框</li><li>没有滚动条</li></ul></body></html>";
    Browser browser;
    browser.Create(WS_VISIBLE, Rect::FromSize(440, 40, 190, 200), window.GetSafeHwnd(), 100);
    browser.Navigate((pageFolder / "page.htm").string());
    test::WaitUntil([&] { return browser.IsReady(); });
    std::filesystem::remove_all(pageFolder);
    test::Pump(50);
    auto png = Screenshot(window.GetSafeHwnd());
    if (!png) {
        std::fprintf(stderr, "talven-skinview: %s\n", png.Error().c_str());
        return 1;
    }
    std::ofstream file(output, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    if (!file) {
        std::fprintf(stderr, "talven-skinview: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s\n", output.c_str());
    return 0;
}
