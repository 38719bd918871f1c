#include "plat/ui/Dialog.h"

#include <map>

#include "plat/ui/DC.h"
#include "plat/ui/MessageLoop.h"

namespace plat {

namespace {
std::map<int, DialogTemplate>& Templates() {
    static std::map<int, DialogTemplate> templates;
    return templates;
}
constexpr COLORREF kDialogFace = RGB(240, 240, 240);
}  // namespace

void RegisterDialogTemplate(int id, DialogTemplate dialogTemplate) { Templates()[id] = std::move(dialogTemplate); }

DialogTemplate FindDialogTemplate(int id) {
    const auto it = Templates().find(id);
    return it == Templates().end() ? DialogTemplate{} : it->second;
}

Dialog::Dialog(int templateId, HWND parent) : templateId_(templateId), parent_(parent) {}

Dialog::~Dialog() {
    if (loop_) loop_->Exit(result_);
}

bool Dialog::CreateFromTemplate(HWND parent) {
    const DialogTemplate t = FindDialogTemplate(templateId_);
    ended_ = false;
    result_ = -1;
    const std::uint32_t style = t.style & ~WS_VISIBLE;
    if (!Create({t.caption, style, t.exStyle, Rect::FromSize(0, 0, t.size.cx, t.size.cy), parent, 0, 0})) return false;
    if (!(style & WS_CHILD)) CenterWindow();
    SendMessage(WM_INITDIALOG, 0, 0);
    return GetSafeHwnd() != 0;
}

bool Dialog::CreateModeless(HWND parent) {
    parent_ = parent;
    if (!CreateFromTemplate(parent)) return false;
    if (FindDialogTemplate(templateId_).style & WS_VISIBLE) ShowWindow(SW_SHOW);
    return true;
}

int Dialog::DoModal() {
    if (GetSafeHwnd()) return -1;
    Window* owner = FromHandle(parent_);
    MessageLoop loop;
    loop_ = &loop;
    if (!CreateFromTemplate(parent_)) {
        loop_ = nullptr;
        return -1;
    }
    const bool ownerWasEnabled = owner && owner->IsWindowEnabled();
    if (!ended_ && GetSafeHwnd()) {
        if (owner) owner->EnableWindow(false);
        ShowWindow(SW_SHOW);
        SetForegroundWindow();
        const int code = loop.Run();
        if (loop.EndedByQuit()) result_ = code;
    }
    loop_ = nullptr;
    if (owner && ownerWasEnabled && IsWindow(owner->GetSafeHwnd())) owner->EnableWindow(true);
    if (GetSafeHwnd()) DestroyWindow();
    return result_;
}

void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (loop_) {
        ShowWindow(SW_HIDE);
        loop_->Exit(result);
    } else {
        DestroyWindow();
    }
}

void Dialog::PostNcDestroy() {
    if (loop_) loop_->Exit(result_);
}

LRESULT Dialog::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        Window::ClassProc(message, wParam, lParam);
        return OnInitDialog() ? 1 : 0;
    case WM_CLOSE:
        Window::ClassProc(message, wParam, lParam);
        if (loop_) EndDialog(IDCANCEL);
        else DestroyWindow();
        return 0;
    case WM_COMMAND:
        if (lParam == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            EndDialog(static_cast<int>(LOWORD(wParam)));
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        if (DC* dc = DC::FromWParam(wParam)) {
            Window::ClassProc(message, wParam, lParam);
            dc->FillSolidRect(GetClientRect(), kDialogFace);
            return 1;
        }
        break;
    default:
        break;
    }
    return Window::ClassProc(message, wParam, lParam);
}

}  // namespace plat
