// The baseline of startup_bench: a frameless top-level window of the size of the demo's
// main window that paints one colour and does nothing else. It goes through the platform
// layer (a bare Qt widget underneath), since nothing outside it speaks to Qt directly.
#include "plat/ui/App.h"
#include "plat/ui/DC.h"
#include "plat/ui/MessageLoop.h"
#include "plat/ui/Messages.h"
#include "plat/ui/Window.h"

namespace {

class BareWindow : public plat::Window {
protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override
    {
        if (message == plat::WM_PAINT) {
            plat::PaintDC dc(GetSafeHwnd());
            dc->FillSolidRect(GetClientRect(), plat::RGB(10, 142, 216));
            return 0;
        }
        return Window::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    plat::InitWindowSystem(argc, argv);
    BareWindow window;
    if (!window.Create({"bare window", plat::WS_POPUP, 0, plat::Rect::FromSize(16, 16, 607, 351)}))
        return 1;
    window.ShowWindow(plat::SW_SHOW);
    plat::MessageLoop loop;
    return loop.Run();
}
