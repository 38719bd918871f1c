#pragma once

#include <optional>

#include "plat/ui/Shell.h"
#include "skin/builder/CIDialogBuilder.h"
#include "skin/builder/CSkinnedDialog.h"
#include "skin/controls/CFontData.h"

// A question or a message in the skin's look: its caption band and close button, the text
// beside the mark of its kind, the answers of its type on the skin's button pictures in the
// bottom band, the default one focused. Enter answers with the focused button, Space presses
// it, Tab moves between them; Esc and the close button refuse.
class CMessageBoxDlg : public CSkinnedDialog<CIDialogBuilder> {
public:
    static constexpr int kSkinId = 110;
    static constexpr int kText = 100;
    // The buttons carry the ids of OK and Cancel, which Enter and Esc press: the default
    // answer and the refusal.
    static constexpr int kDefaultButton = plat::IDOK;
    static constexpr int kRefusalButton = plat::IDCANCEL;
    static constexpr int kCloseButton = 9002;
    // Where the mark of the box's kind is drawn, and its size.
    static constexpr plat::Rect kMark = plat::Rect::FromSize(20, 48, 32, 32);
    // A long text makes the box no higher than this.
    static constexpr int kMaxTextHeight = 480;

    explicit CMessageBoxDlg(plat::MessageBoxCall call);

    // Shows the box over its owner until it is answered and returns the answer; nullopt when
    // the skin has no message box (a skin made before them), for the plain box to ask.
    static std::optional<int> Present(const plat::MessageBoxCall& call);

protected:
    int OnSkinReady() override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    plat::LRESULT OnCommand(int code, int controlId);
    void LayOut();
    void PaintMark(plat::WPARAM dc) const;

    plat::MessageBoxCall call_;
    CFontData markFont_{"Microsoft Sans Serif", -20, true, false, false};
    bool shown_ = false;
};
