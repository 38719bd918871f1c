#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plat/ui/DialogTemplate.h"
#include "plat/ui/Window.h"

namespace plat {

class Font;

// A dialog made from a template, registered under an id or built in memory: modal
// (DoModal, with its own message loop until EndDialog) or modeless (Create). Its controls
// come from the template (in dialog units: scaled by the dialog font) and get the dialog
// font. WM_INITDIALOG reaches default processing, which runs OnInitDialog, so a class can
// offer the message to a hook first; when it answers true the first WS_TABSTOP control
// gets the focus.
//
// The keyboard interface is Windows': Tab and Shift+Tab move the focus through the
// visible, enabled WS_TABSTOP controls in creation order (also into child dialogs and
// WS_EX_CONTROLPARENT windows); Enter sends the focused push button's click, else the
// default push button's (DM_GETDEFID: the DM_SETDEFID id, else the first BS_DEFPUSHBUTTON),
// else WM_COMMAND IDOK; Esc sends IDCANCEL. A control keeps keys it claims in its
// WM_GETDLGCODE answer (a multi-line edit with ES_WANTRETURN keeps Enter). IDOK and IDCANCEL
// commands (BN_CLICKED, from a button or from the keys) end a modal dialog by default, as
// MFC's dialog does: a window that Enter and Esc must not close handles them itself. A
// modeless dialog leaves them to its own procedure.
class Dialog : public Window {
public:
    explicit Dialog(int templateId, HWND parent = 0);
    // A dialog from a template built in memory (DialogBoxIndirect / CreateDialogIndirect).
    explicit Dialog(DialogTemplate inMemory, HWND parent = 0);
    ~Dialog() override;

    int DoModal();
    bool CreateModeless(HWND parent);
    // A modal dialog's loop ends; a modeless dialog hides at once and is destroyed once the
    // handlers running now have returned.
    void EndDialog(int result);
    int GetTemplateId() const { return templateId_; }
    HWND GetParentHwnd() const { return parent_; }
    bool IsModal() const { return loop_ != nullptr; }
    // Dialog units to pixels with the dialog font's base units (the default GUI font when
    // the template names none and has no controls).
    Rect MapDialogRect(const Rect& dialogUnits) const;

protected:
    virtual bool OnInitDialog() { return true; }
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    bool CreateFromTemplate(HWND parent);
    bool CreateItems(const DialogTemplate& t);
    void SetDefaultId(int id);

    int templateId_ = 0;
    std::optional<DialogTemplate> inMemory_;
    HWND parent_;
    int result_ = -1;
    bool ended_ = false;
    int defaultId_ = 0;  // DM_SETDEFID; 0 for the first BS_DEFPUSHBUTTON
    class MessageLoop* loop_ = nullptr;
    std::unique_ptr<Font> font_;
    std::vector<std::unique_ptr<Window>> items_;
};

// The next (or previous) visible, enabled WS_TABSTOP control after `control` in the
// dialog's tab order, wrapping around; the first (last) one when `control` is not among them.
HWND GetNextDlgTabItem(HWND dialog, HWND control, bool previous);

}  // namespace plat
