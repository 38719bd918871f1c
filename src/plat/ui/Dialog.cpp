/*
 * Builds dialogs from templates and runs them. CreateFromTemplate creates the window hidden, makes
 * the dialog font and scales template sizes by its base units, creates each control through
 * CreateItem, sends WM_INITDIALOG and then focuses the first tab stop. DoModal runs a nested
 * MessageLoop with the owner disabled. EndDialog either exits that loop or, for a modeless dialog,
 * hides it and destroys it later. loop_ is the state that every path checks to tell a modal dialog
 * from a modeless one.
 */
#include "plat/ui/Dialog.h"

#include <QCoreApplication>
#include <QTimer>

#include "plat/ui/Button.h"
#include "plat/ui/ComboBox.h"
#include "plat/ui/DC.h"
#include "plat/ui/DialogNavigation.h"
#include "plat/ui/Edit.h"
#include "plat/ui/Font.h"
#include "plat/ui/Icon.h"
#include "plat/ui/ListView.h"
#include "plat/ui/MessageLoop.h"
#include "plat/ui/Slider.h"
#include "plat/ui/Static.h"
#include "plat/ui/SystemMetrics.h"

namespace plat {

namespace {

constexpr int kDialogFontPoints = 8;

// The template's face and size are used only when both are given; otherwise 8 points of "MS Shell
// Dlg". The height is negative pixels: 8 points at 96 pixels per inch gives -MulDiv(8, 96, 72) =
// -11.
FontSpec DialogFontSpec(const DialogTemplate& t) {
    const bool named = !t.fontFace.empty() && t.fontPointSize > 0;
    const int points = named ? t.fontPointSize : kDialogFontPoints;
    return FontSpec{named ? t.fontFace : "MS Shell Dlg", -MulDiv(points, ScreenLogPixelsY(), 72), FW_NORMAL, false, false};
}

// Gives nullptr when Create fails, so every control kind has one failure path; the half-made
// control is freed with its unique_ptr.
template <class Control, class... Args>
std::unique_ptr<Window> Make(Args&&... args) {
    auto control = std::make_unique<Control>();
    if (!control->Create(std::forward<Args>(args)...)) return nullptr;
    return control;
}

std::unique_ptr<Window> CreateItem(const DialogItemTemplate& item, const Rect& rect, HWND parent) {
    // WS_CHILD is forced so each item is a child of the dialog, whatever the template says.
    const std::uint32_t style = item.style | WS_CHILD;
    std::unique_ptr<Window> window;
    switch (item.windowClass) {
    case DialogItemClass::Button: window = Make<Button>(item.text, style, rect, parent, item.id); break;
    case DialogItemClass::Edit: window = Make<Edit>(item.text, style, rect, parent, item.id); break;
    case DialogItemClass::Static: window = Make<Static>(item.text, style, rect, parent, item.id); break;
    case DialogItemClass::ComboBox: window = Make<ComboBox>(style, rect, parent, item.id); break;
    case DialogItemClass::ListView: window = Make<ListView>(style, rect, parent, item.id); break;
    case DialogItemClass::Slider: window = Make<Slider>(style, rect, parent, item.id); break;
    }
    // The extended style is applied after creation, and only to controls that were made.
    if (window && item.exStyle) window->ModifyStyleEx(0, item.exStyle);
    return window;
}

}  // namespace

Dialog::Dialog(int templateId, HWND parent) : templateId_(templateId), parent_(parent) {}

Dialog::Dialog(DialogTemplate inMemory, HWND parent) : inMemory_(std::move(inMemory)), parent_(parent) {}

Dialog::~Dialog() {
    // A Dialog destroyed while its loop runs stops that loop with the current result.
    if (loop_) loop_->Exit(result_);
}

Rect Dialog::MapDialogRect(const Rect& dialogUnits) const {
    // Without a dialog font, the default GUI font's base units are used.
    return plat::MapDialogRect(dialogUnits, DialogBaseUnits(font_ ? *font_ : DefaultGuiFont()));
}

bool Dialog::CreateItems(const DialogTemplate& t) {
    if (t.items.empty()) return true;
    // font_ is set here: CreateFromTemplate makes it whenever the template has items, and an empty
    // list returned above.
    const Size base = DialogBaseUnits(*font_);
    for (const DialogItemTemplate& item : t.items) {
        // With base units of 6 by 13 pixels, an x of 10 dialog units becomes MulDiv(10, 6, 4) = 15
        // pixels.
        const Rect& r = item.rect;
        // Each of x, y, width and height is scaled on its own, as the dialog manager does.
        const Rect rect = t.units == TemplateUnits::DialogUnits
                              ? Rect::FromSize(MulDiv(r.left, base.cx, 4), MulDiv(r.top, base.cy, 8),
                                               MulDiv(r.Width(), base.cx, 4), MulDiv(r.Height(), base.cy, 8))
                              : r;
        std::unique_ptr<Window> control = CreateItem(item, rect, GetSafeHwnd());
        // One failed control aborts the whole dialog; the caller destroys it, and the controls
        // made so far go with items_.
        if (!control) return false;
        control->SetFont(font_.get(), false);
        if (item.icon && item.windowClass == DialogItemClass::Static) {
            if (const Bitmap* icon = LoadIcon(item.icon)) control->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon));
        }
        items_.push_back(std::move(control));
    }
    return true;
}

bool Dialog::CreateFromTemplate(HWND parent) {
    // Clearing the state below lets the same Dialog object be created again after an earlier run.
    const DialogTemplate t = inMemory_ ? *inMemory_ : FindDialogTemplate(templateId_);
    ended_ = false;
    result_ = -1;
    defaultId_ = 0;
    items_.clear();
    // A font is needed to scale dialog units, when DS_SETFONT asks for it, or whenever there are
    // controls to receive it.
    const bool ownFont = t.units == TemplateUnits::DialogUnits || (t.style & DS_SETFONT) || !t.items.empty();
    font_ = ownFont ? std::make_unique<Font>(DialogFontSpec(t)) : nullptr;
    Size client = t.size;
    if (t.units == TemplateUnits::DialogUnits) {
        const Size base = DialogBaseUnits(*font_);
        client = {MulDiv(t.size.cx, base.cx, 4), MulDiv(t.size.cy, base.cy, 8)};
    }
    // WS_VISIBLE is removed so nothing shows before initialisation; DoModal or CreateModeless
    // shows the dialog afterwards.
    const std::uint32_t style = t.style & ~WS_VISIBLE;
    if (!Create({t.caption, style, t.exStyle, Rect::FromSize(0, 0, client.cx, client.cy), parent, 0, 0})) return false;
    if (font_) SetFont(font_.get(), false);
    if (!CreateItems(t)) {
        DestroyWindow();
        return false;
    }
    if (!(style & WS_CHILD)) CenterWindow();
    const HWND firstStop = GetNextDlgTabItem(GetSafeHwnd(), 0, false);
    // The first stop travels in wParam of WM_INITDIALOG. A false answer leaves the focus alone; a
    // handler that destroyed the dialog makes creation report failure.
    if (!SendMessage(WM_INITDIALOG, firstStop, 0) || !GetSafeHwnd()) return GetSafeHwnd() != 0;
    // A hidden control page (DS_CONTROL) leaves the focus where it is.
    if ((t.style & DS_CONTROL) && !(t.style & WS_VISIBLE)) return true;
    // Initialisation may have changed the controls: look for the first stop again.
    if (const HWND focus = GetNextDlgTabItem(GetSafeHwnd(), 0, false)) {
        // An edit that takes the focus has all its text selected, as Tab does.
        if (plat::SendMessage(focus, WM_GETDLGCODE) & DLGC_HASSETSEL) plat::SendMessage(focus, EM_SETSEL, 0, -1);
        FromHandle(focus)->SetFocus();
    }
    return GetSafeHwnd() != 0;
}

bool Dialog::CreateModeless(HWND parent) {
    parent_ = parent;
    if (!CreateFromTemplate(parent)) return false;
    // The template is read again because creation stripped WS_VISIBLE from the style it used.
    const DialogTemplate t = inMemory_ ? *inMemory_ : FindDialogTemplate(templateId_);
    if (t.style & WS_VISIBLE) ShowWindow(SW_SHOW);
    return true;
}

int Dialog::DoModal() {
    // A dialog whose window exists cannot run a second modal loop.
    if (GetSafeHwnd()) return -1;
    Window* owner = FromHandle(parent_);
    MessageLoop loop;
    // loop_ is set before creation, so an EndDialog during WM_INITDIALOG sets ended_ and the loop
    // below is skipped.
    loop_ = &loop;
    if (!CreateFromTemplate(parent_)) {
        loop_ = nullptr;
        return -1;
    }
    // The owner is enabled again at the end only if it was enabled before.
    const bool ownerWasEnabled = owner && owner->IsWindowEnabled();
    if (!ended_ && GetSafeHwnd()) {
        if (owner) owner->EnableWindow(false);
        ShowWindow(SW_SHOW);
        SetForegroundWindow();
        const int code = loop.Run();
        // When a quit ended the loop instead of EndDialog, the loop's code becomes the result.
        if (loop.EndedByQuit()) result_ = code;
    }
    loop_ = nullptr;
    if (owner && ownerWasEnabled && IsWindow(owner->GetSafeHwnd())) owner->EnableWindow(true);
    // The window is destroyed only after loop_ is cleared, so PostNcDestroy finds no loop to stop.
    if (GetSafeHwnd()) DestroyWindow();
    return result_;
}

void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (loop_) {
        // A modal dialog is only hidden here; DoModal destroys it after Run returns.
        ShowWindow(SW_HIDE);
        loop_->Exit(result);
        return;
    }
    // A modeless dialog may be ended from a handler of one of its own controls, which still
    // runs on its window and its controls: it goes out of sight now and is destroyed once
    // the handlers have returned. Handles are never reused, so a stale one finds nothing.
    ShowWindow(SW_HIDE);
    const HWND hwnd = GetSafeHwnd();
    // A zero-delay timer runs after the current handlers return. Capturing the handle rather than
    // the pointer means a dialog that is already gone is not touched.
    QTimer::singleShot(0, QCoreApplication::instance(), [hwnd] {
        if (Window* window = Window::FromHandle(hwnd))
            window->DestroyWindow();
    });
}

void Dialog::PostNcDestroy() {
    // A modal dialog destroyed by other means still stops its loop, so DoModal does not wait
    // forever.
    if (loop_) loop_->Exit(result_);
}

void Dialog::SetDefaultId(int id) {
    // The old default push button loses its default look, the new one gets it.
    const auto restyle = [this](int controlId, std::uint32_t type) {
        const HWND control = GetDlgItem(controlId);
        // A missing control, or one that is not a push button, answers 0 and is left as it is.
        const LRESULT code = control ? plat::SendMessage(control, WM_GETDLGCODE) : 0;
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) plat::SendMessage(control, BM_SETSTYLE, type, 1);
    };
    // The previous default is read before defaultId_ changes: either the earlier DM_SETDEFID id or
    // the first BS_DEFPUSHBUTTON.
    const auto previous = static_cast<WPARAM>(SendMessage(DM_GETDEFID));
    if (HIWORD(previous) == DC_HASDEFID) restyle(static_cast<int>(LOWORD(previous)), BS_PUSHBUTTON);
    defaultId_ = id;
    restyle(id, BS_DEFPUSHBUTTON);
}

LRESULT Dialog::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        Window::ClassProc(message, wParam, lParam);
        // Default processing runs first, so hooks see the message; CreateFromTemplate reads the
        // returned answer to decide the focus.
        return OnInitDialog() ? 1 : 0;
    case WM_CLOSE:
        Window::ClassProc(message, wParam, lParam);
        // Closing a modal dialog counts as IDCANCEL; a modeless one is destroyed at once.
        if (loop_) EndDialog(IDCANCEL);
        else DestroyWindow();
        return 0;
    case WM_COMMAND:
        if (loop_ && HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            // The button hears of its click first (reflected), then the dialog ends.
            Window::ClassProc(message, wParam, lParam);
            // The button's handler may already have destroyed the dialog.
            if (GetSafeHwnd()) EndDialog(static_cast<int>(LOWORD(wParam)));
            return 0;
        }
        break;
    case DM_GETDEFID:
        Window::ClassProc(message, wParam, lParam);
        // The id goes in the low word and DC_HASDEFID in the high word, e.g. id 1 gives
        // MAKEWPARAM(1, DC_HASDEFID).
        if (defaultId_) return static_cast<LRESULT>(MAKEWPARAM(static_cast<unsigned>(defaultId_), DC_HASDEFID));
        // With no id set, the first BS_DEFPUSHBUTTON is found, or 0 when there is none.
        return detail::DefaultPushButtonId(GetSafeHwnd());
    case DM_SETDEFID:
        Window::ClassProc(message, wParam, lParam);
        SetDefaultId(static_cast<int>(wParam));
        return 1;
    case WM_ERASEBKGND:
        if (DC* dc = DC::FromWParam(wParam)) {
            Window::ClassProc(message, wParam, lParam);
            // Returning 1 reports the background as erased with the 3D face colour over the whole
            // client area.
            dc->FillRect(GetClientRect(), GetSysColorBrush(COLOR_3DFACE));
            return 1;
        }
        break;
    default:
        break;
    }
    return Window::ClassProc(message, wParam, lParam);
}

}  // namespace plat
