#include "ui/CMessageBoxDlg.h"

#include <algorithm>

#include "plat/ui/Accessibility.h"
#include "plat/ui/DC.h"
#include "plat/ui/Window.h"
#include "skin/builder/DialogTemplates.h"
#include "skin/builder/SkinFile.h"
#include "skin/controls/CControlUI.h"
#include "skin/controls/CUILabel.h"

namespace {

// Room between the text (or the mark) and the bottom band.
constexpr int kTextToBand = 12;

struct Mark {
    plat::COLORREF color;
    const char* glyph;
};

std::optional<Mark> MarkOf(plat::UINT type)
{
    switch (type & 0xF0) {
    case plat::MB_ICONERROR:
        return Mark{plat::RGB(214, 64, 52), "×"};
    case plat::MB_ICONWARNING:
        return Mark{plat::RGB(232, 150, 20), "!"};
    case plat::MB_ICONQUESTION:
        return Mark{plat::RGB(0, 106, 180), "?"};
    case plat::MB_ICONINFORMATION:
        return Mark{plat::RGB(0, 106, 180), "i"};
    default:
        return std::nullopt;
    }
}

plat::Rect PlaceOf(CControlUI& control)
{
    const plat::Window* window = control.GetControlWindow();
    return window ? window->GetRectInParent() : plat::Rect{};
}

// The caption asked for, else the title of the owner's window (a page asks in its main
// window's name).
std::string CaptionOf(const plat::MessageBoxCall& call)
{
    if (!call.caption.empty())
        return call.caption;
    const plat::Window* window = plat::Window::FromHandle(call.owner);
    while (window && (window->GetStyle() & plat::WS_CHILD))
        window = plat::Window::FromHandle(window->GetParent());
    return window ? window->GetWindowText() : std::string();
}

// Whether the skin describes a message box: a skin made before them lists none.
bool SkinHasMessageBox(const CIDialogBuilder& builder)
{
    const auto index = ReadSkinFile(kSkinIndexFile);
    if (!index)
        return false;
    const std::string file = builder.FindXmlFileName(CMessageBoxDlg::kSkinId, **index);
    return !file.empty() && ReadSkinFile(file);
}

}  // namespace

CMessageBoxDlg::CMessageBoxDlg(plat::MessageBoxCall call)
    : CSkinnedDialog(kTemplatePopup, call.owner, kSkinId), call_(std::move(call))
{
}

std::optional<int> CMessageBoxDlg::Present(const plat::MessageBoxCall& call)
{
    const auto box = std::make_shared<CMessageBoxDlg>(call);
    if (!SkinHasMessageBox(*box))
        return std::nullopt;
    const int result = box->DoModal();
    if (!box->shown_)
        return std::nullopt;
    // Anything but the default button (Esc, the close button, a quit, an owner that went)
    // is the refusal.
    return result == kDefaultButton ? plat::MessageBoxAnswers(call.type).front() : plat::MessageBoxRefusal(call.type);
}

int CMessageBoxDlg::OnSkinReady()
{
    SetNotifyCallback([this](plat::UINT message, int code, int controlId, std::shared_ptr<CControlUI>,
                             plat::LPARAM) { return message == plat::WM_COMMAND ? OnCommand(code, controlId) : 0; },
                      0);
    // A description without its text or default button cannot ask: the plain box does.
    if (!FindControl(kText) || !FindControl(kDefaultButton)) {
        EndDialog(-1);
        return 1;
    }
    const std::string caption = CaptionOf(call_);
    SetCaptionText(caption);
    SetWindowText(caption);
    LayOut();
    shown_ = true;
    plat::Window* button = FindControl(kDefaultButton)->GetControlWindow();
    if (!button)
        return 1;
    // The default answer has the focus, not the first control (the close button); 0 tells
    // the dialog that the focus is set.
    button->SetFocus();
    return 0;
}

void CMessageBoxDlg::LayOut()
{
    const std::vector<int> answers = plat::MessageBoxAnswers(call_.type);
    const auto defaultButton = FindControl(kDefaultButton);
    const auto refusalButton = FindControl(kRefusalButton);
    defaultButton->SetText(plat::MessageBoxButtonText(answers.front()));
    if (refusalButton) {
        refusalButton->SetText(plat::MessageBoxButtonText(answers.back()));
        // A box with one answer shows it where the refusal would be, at the band's right.
        if (answers.size() == 1) {
            refusalButton->SetVisible(false);
            defaultButton->MoveBy(PlaceOf(*refusalButton).right - PlaceOf(*defaultButton).right, 0);
        }
    }

    // The text wraps at the width the skin gives it; the box grows downwards to hold it.
    const auto text = FindControl(kText);
    if (const auto label = std::dynamic_pointer_cast<CUILabel>(text))
        label->SetTextSized(call_.text, label->GetSizeRect().Width(), kMaxTextHeight);
    else
        text->SetText(call_.text);
    const plat::Rect window = GetWindowRect();
    const int contentBottom = std::max(PlaceOf(*text).bottom, MarkOf(call_.type) ? kMark.bottom : 0);
    const int height = std::max(window.Height(), contentBottom + kTextToBand + GetBottomHeight());
    const int grown = height - window.Height();
    if (grown > 0) {
        SetSize(window.Width(), height);
        ApplySize();
        defaultButton->MoveBy(0, grown);
        if (refusalButton)
            refusalButton->MoveBy(0, grown);
    }
    CenterWindow();
}

plat::LRESULT CMessageBoxDlg::OnCommand(int code, int controlId)
{
    if (code == 0 && controlId == kCloseButton)
        EndDialog(kRefusalButton);
    return 1;
}

plat::LRESULT CMessageBoxDlg::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    switch (message) {
    case plat::WM_COMMAND: {
        // The buttons' clicks, and Enter and Esc, which press them.
        const auto id = static_cast<int>(plat::LOWORD(wParam));
        if (plat::HIWORD(wParam) == plat::BN_CLICKED && (id == kDefaultButton || id == kRefusalButton)) {
            EndDialog(id);
            return 0;
        }
        break;
    }
    case plat::WM_ERASEBKGND: {
        const plat::LRESULT result = CSkinnedDialog::WindowProc(message, wParam, lParam);
        PaintMark(wParam);
        return result;
    }
    case plat::WM_GETACCESSIBLE: {
        CSkinnedDialog::WindowProc(message, wParam, lParam);
        // The box is read as its caption, else its text; the text is its description.
        auto* description = reinterpret_cast<plat::AccessibleDescription*>(lParam);
        description->role = plat::AccessibleRole::Dialog;
        if (description->name.empty())
            description->name = call_.text;
        description->description = call_.text;
        return 0;
    }
    default:
        break;
    }
    return CSkinnedDialog::WindowProc(message, wParam, lParam);
}

void CMessageBoxDlg::PaintMark(plat::WPARAM wParam) const
{
    plat::DC* dc = plat::DC::FromWParam(wParam);
    const std::optional<Mark> mark = MarkOf(call_.type);
    if (!dc || !mark)
        return;
    dc->RoundRect(kMark, kMark.Width(), kMark.Height(), mark->color, mark->color);
    const plat::Font* previous = dc->SelectFont(markFont_.Get());
    dc->SetTextColor(plat::RGB(255, 255, 255));
    dc->SetBkMode(plat::TRANSPARENT);
    plat::Rect glyph = kMark;
    dc->DrawText(mark->glyph, glyph, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
    dc->SelectFont(previous);
}
