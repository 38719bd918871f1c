#pragma once

#include "skin/controls/CMultiLineEditEx.h"
#include "skin/controls/CUIEditBox.h"

// A several-line edit box (element `MultilineEditBox`), read-only and with scroll bars as
// `ReadOnly`, `WsVscroll` and `WsHscroll` ask (names matched ignoring case).
class CUIMultilineEdit : public CUIEditBox<CMultiLineEditEx> {
public:
    explicit CUIMultilineEdit(std::weak_ptr<CIDialogBuilder> owner);

    void SetAttribute(std::string_view name, std::string_view value) override;
    std::uint32_t EditStyle() const override;

private:
    void SetReadOnlyValue(std::string_view value) { readOnly_ = skin::ParseInt(value) != 0; }
    void SetVScrollValue(std::string_view value) { vScroll_ = skin::ParseInt(value) != 0; }
    void SetHScrollValue(std::string_view value) { hScroll_ = skin::ParseInt(value) != 0; }

    bool readOnly_ = false;
    bool vScroll_ = false;
    bool hScroll_ = false;
};
