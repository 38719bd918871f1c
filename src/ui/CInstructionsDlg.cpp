#include "ui/CInstructionsDlg.h"

#include "app/MacroList.h"
#include "plat/sys/Resources.h"
#include "skin/builder/DialogTemplates.h"
#include "skin/controls/CControlUI.h"
#include "ui/CMFCLinkCtrlEx.h"
#include "ui/CTalvenDlg.h"

namespace {

// The space under the text box for the jump button and the link.
constexpr int kButtonMargin = 8;

}  // namespace

CInstructionsDlg::CInstructionsDlg(plat::HWND parent)
    : CSkinnedDialog(kTemplateChildPage, parent, kSkinId, kTemplateChildPage, parent),
      title_(plat::res::LoadString(kTitleString))
{
}

CInstructionsDlg::~CInstructionsDlg() = default;

int CInstructionsDlg::OnSkinReady()
{
    SetNotifyCallback(
        [this](plat::UINT message, int code, int controlId, std::shared_ptr<CControlUI>, plat::LPARAM) {
            if (message == plat::WM_COMMAND && code == 0 && controlId == kJumpButton)
                plat::PostMessage(GetParentWindow(), CTalvenDlg::kShowFirstScriptPage);
            return 0;
        },
        0);
    if (const auto text = FindControl(kTextBox)) {
        text->SetText("");
        // A text to read, not to type in: the keyboard's first stop is not there.
        if (plat::Window* window = text->GetControlWindow())
            window->ModifyStyle(plat::WS_TABSTOP, 0);
    }
    if (CurrentPackageValues().hideScriptPage != 0) {
        if (const auto jump = FindControl(kJumpButton))
            jump->SetVisible(false);
    }
    link_ = std::make_unique<CMFCLinkCtrlEx>();
    link_->Create("", plat::WS_CHILD | plat::BS_RIGHT, {}, GetSafeHwnd(), kLinkControl);
    return 1;
}

void CInstructionsDlg::SetText(const std::string& text)
{
    if (const auto box = FindControl(kTextBox))
        box->SetText(text);
}

plat::LRESULT CInstructionsDlg::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    const plat::LRESULT result = CSkinnedDialog::WindowProc(message, wParam, lParam);
    if (message == plat::WM_SIZE && wParam != plat::SIZE_MINIMIZED)
        OnSize(static_cast<int>(plat::LOWORD(lParam)), static_cast<int>(plat::HIWORD(lParam)));
    return result;
}

// The text fills the page above a band that holds the jump button at the left and the link
// at the right, so that both stay inside the page whatever its size.
void CInstructionsDlg::OnSize(int width, int height)
{
    const auto jump = FindControl(kJumpButton);
    plat::Window* jumpWindow = jump ? jump->GetControlWindow() : nullptr;
    const int buttonHeight = jumpWindow && jump->IsVisible() ? jumpWindow->GetRectInParent().Height() : 0;
    const int band = buttonHeight > 0 ? buttonHeight + 2 * kButtonMargin : 0;
    MoveControl(3, 3, kTextBox, width - 6, height - 3 - band);
    if (jumpWindow)
        MoveControl(30, height - band + kButtonMargin, kJumpButton, 0, 0);
    if (link_ && link_->GetSafeHwnd()) {
        const plat::Rect place = link_->GetRectInParent();
        link_->MoveWindow(plat::Rect::FromSize(width - 5 - place.Width(), height - band + kButtonMargin,
                                               place.Width(), place.Height()),
                          true);
    }
}
