/*
 * Fills the skinned statement dialog once its skin is ready, and answers clicks through the skin's
 * notify callback, which passes only WM_COMMAND on to OnCommand.
 */
#include "ui/CEulaDlg.h"

#include "plat/sys/Resources.h"
#include "plat/ui/Shell.h"
#include "plat/ui/Window.h"
#include "skin/builder/DialogTemplates.h"
#include "skin/controls/CControlUI.h"

CEulaDlg::CEulaDlg(plat::HWND parent) : CSkinnedDialog(kTemplatePopup, parent, kSkinId) {}

const char* CEulaDlg::ProductAddress() { return TALVEN_PRODUCT_ADDRESS; }

int CEulaDlg::OnSkinReady()
{
    SetNotifyCallback([this](plat::UINT message, int code, int controlId, std::shared_ptr<CControlUI>,
                             plat::LPARAM) { return message == plat::WM_COMMAND ? OnCommand(code, controlId) : 0; },
                      0);
    if (const auto text = FindControl(kTextBox)) {
        text->SetText(plat::res::LoadString(kStatementString));
        if (plat::Window* window = text->GetControlWindow())
            window->ModifyStyle(plat::WS_TABSTOP, 0);
    }
    if (const auto link = FindControl(kSiteLink)) {
        if (std::string_view(ProductAddress()).empty())
            link->SetVisible(false);
        else if (plat::Window* window = link->GetControlWindow())
            window->SetClassCursor(plat::CursorId::Hand);
    }
    return 1;
}

plat::LRESULT CEulaDlg::OnCommand(int code, int controlId)
{
    // Only code 0 notifications act; every such command returns 1, and all others return 0.
    if (code != 0)
        return 0;
    // Repeating the empty check here keeps a hidden link from opening anything.
    if (controlId == kSiteLink && !std::string_view(ProductAddress()).empty())
        plat::ShellOpen(ProductAddress());
    else if (controlId == kCloseButton)
        EndDialog(plat::IDCANCEL);
    return 1;
}
