#pragma once

#include <utility>

#include "plat/ui/Dialog.h"
#include "skin/builder/CIDialogBuilder.h"

// A platform dialog taken over by a skin builder (CIDialogBuilder, or CChildDialogBuilder
// for pages): every message the dialog's own procedure passes on is first offered to the
// builder, whose result stands when it took the message. Skinned dialogs derive from this
// and are owned by shared pointers (std::make_shared), so the builder can find them.
template <class Builder>
class CSkinnedDialog : public plat::Dialog, public Builder {
public:
    template <class... BuilderArgs>
    CSkinnedDialog(int templateId, plat::HWND parent, BuilderArgs&&... builderArgs)
        : plat::Dialog(templateId, parent), Builder(std::forward<BuilderArgs>(builderArgs)...)
    {
    }

protected:
    plat::LRESULT DefWindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override
    {
        bool handled = false;
        const plat::LRESULT result = this->ProcessWindowMessage(GetSafeHwnd(), message, wParam, lParam, handled);
        return handled ? result : plat::Dialog::DefWindowProc(message, wParam, lParam);
    }

    bool RunDialogInitialisation() override { return OnInitDialog(); }
};
