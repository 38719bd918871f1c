/*
 * Gives the multi-line edit its style bits and an eight-pixel inset text area.
 */
#include "skin/controls/CMultiLineEditEx.h"

std::uint32_t CMultiLineEditEx::EditStyle() const
{
    return plat::WS_TABSTOP | plat::ES_MULTILINE | plat::ES_AUTOVSCROLL | plat::ES_WANTRETURN;
}

plat::Rect CMultiLineEditEx::TextArea() { return GetClientRect().Deflate(kTextInset, kTextInset); }
