#pragma once

#include <memory>
#include <string>

#include "plat/ui/Window.h"

namespace plat {

// What a dialog template gives its window. Templates carry no controls here: the skin
// builds them.
struct DialogTemplate {
    std::uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    std::uint32_t exStyle = 0;
    Size size{300, 200};
    std::string caption;
};

void RegisterDialogTemplate(int id, DialogTemplate dialogTemplate);
// The registered template, or the default pop-up template.
DialogTemplate FindDialogTemplate(int id);

// A dialog made from a template id: modal (DoModal, with its own message loop until
// EndDialog) or modeless (Create). WM_INITDIALOG reaches default processing, which runs
// OnInitDialog, so a class can offer the message to a hook first.
class Dialog : public Window {
public:
    explicit Dialog(int templateId, HWND parent = 0);
    ~Dialog() override;

    int DoModal();
    bool CreateModeless(HWND parent);
    void EndDialog(int result);
    int GetTemplateId() const { return templateId_; }
    HWND GetParentHwnd() const { return parent_; }
    bool IsModal() const { return loop_ != nullptr; }

protected:
    virtual bool OnInitDialog() { return true; }
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    bool CreateFromTemplate(HWND parent);

    int templateId_;
    HWND parent_;
    int result_ = -1;
    bool ended_ = false;
    class MessageLoop* loop_ = nullptr;
};

}  // namespace plat
