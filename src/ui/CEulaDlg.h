#pragma once

#include "skin/builder/CIDialogBuilder.h"
#include "skin/builder/CSkinnedDialog.h"

// The statement dialog: the program's statement text and a link to the product's site.
class CEulaDlg : public CSkinnedDialog<CIDialogBuilder> {
public:
    static constexpr int kSkinId = 108;
    static constexpr int kTextBox = 2001;
    static constexpr int kSiteLink = 2005;
    static constexpr int kCloseButton = 9002;
    static constexpr unsigned kStatementString = 112;

    explicit CEulaDlg(plat::HWND parent);

    // The product's site; empty (the build default) hides the link.
    static const char* ProductAddress();

protected:
    int OnSkinReady() override;

private:
    plat::LRESULT OnCommand(int code, int controlId);
};
