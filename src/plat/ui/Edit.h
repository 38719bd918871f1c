#pragma once

#include "plat/ui/Window.h"

namespace plat {

// The edit control: one line (or a password) over QLineEdit, several lines (ES_MULTILINE)
// over QPlainTextEdit. Enter adds a line only with ES_WANTRETURN. The format rectangle
// (EM_SETRECT) is where the text goes; what lies outside it is the edit's frame: WM_NCPAINT
// comes after the control painted itself, with a DC that reaches only outside the format
// rectangle, so a frame drawn there stays on screen. Before painting the edit asks its
// parent for colours with WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC when read-only or disabled):
// the DC's text colour and the answered brush (a null brush: no background) are used.
// User changes send EN_CHANGE.
class Edit : public Window {
public:
    bool Create(std::string_view text, std::uint32_t style, const Rect& rect, HWND parent, int id);

protected:
    void CreateWidget() override;
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ApplyFormatRect();
    void ApplyParentColors();
    std::string WidgetText() const;
    void SetWidgetText(const std::string& text);

    Rect formatRect_;
    bool formatRectSet_ = false;
    bool settingText_ = false;
};

}  // namespace plat
