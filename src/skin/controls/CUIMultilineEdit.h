#pragma once

#include "skin/controls/CMultiLineEditEx.h"
#include "skin/controls/CUIEditBox.h"

// A several-line edit box (element `MultilineEditBox`), read-only and with scroll bars as
// `ReadOnly`, `WsVscroll` and `WsHscroll` ask (names matched ignoring case).
class CUIMultilineEdit : public CUIEditBox<CMultiLineEditEx> {
public:
    explicit CUIMultilineEdit(std::weak_ptr<CIDialogBuilder> owner);

    skin::Note SetAttribute(std::string_view name, std::string_view value) override;
    std::uint32_t EditStyle() const override;

private:
    skin::Note SetReadOnlyValue(std::string_view value) { return skin::ReadFlagInto(readOnly_, value); }
    skin::Note SetVScrollValue(std::string_view value) { return skin::ReadFlagInto(vScroll_, value); }
    skin::Note SetHScrollValue(std::string_view value) { return skin::ReadFlagInto(hScroll_, value); }

    bool readOnly_ = false;
    bool vScroll_ = false;
    bool hScroll_ = false;
};
