/*
 * Makes the instructions page on the owner's window; any other skin id, or a null owner, yields
 * null.
 */
#include "ui/CTalvenDlgChildCallback.h"

#include "ui/CInstructionsDlg.h"

std::shared_ptr<CChildDialogBuilder> CTalvenDlgChildCallback::CreateChildDialog(
    int skinId, const std::shared_ptr<CIDialogBuilder>& owner)
{
    if (skinId != CInstructionsDlg::kSkinId || !owner)
        return nullptr;
    return std::make_shared<CInstructionsDlg>(owner->GetHwnd());
}
