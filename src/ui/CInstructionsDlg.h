#pragma once

#include <memory>
#include <string>

#include "skin/builder/CChildDialogBuilder.h"
#include "skin/builder/CSkinnedDialog.h"

class CMFCLinkCtrlEx;

// The first page of the main window when its skin lists it: the package author's
// instructions, and a button that goes to the first macro's page.
class CInstructionsDlg : public CSkinnedDialog<CChildDialogBuilder> {
public:
    static constexpr int kSkinId = 103;
    static constexpr int kTextBox = 1001;
    static constexpr int kJumpButton = 1002;
    static constexpr int kLinkControl = 1003;
    static constexpr unsigned kTitleString = 105;

    explicit CInstructionsDlg(plat::HWND parent);
    ~CInstructionsDlg() override;

    // The tab title.
    const std::string& GetTitle() const { return title_; }
    // Shows the instructions text.
    void SetText(const std::string& text);

protected:
    int OnSkinReady() override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void OnSize(int width, int height);

    std::string title_;
    std::unique_ptr<CMFCLinkCtrlEx> link_;
};
