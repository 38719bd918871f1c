/*
 * Gives the password edit a masked, sideways-scrolling style and caps its length after creation.
 */
#include "skin/controls/CPassWordEditEx.h"

std::uint32_t CPassWordEditEx::EditStyle() const
{
    return plat::WS_TABSTOP | plat::ES_PASSWORD | plat::ES_AUTOHSCROLL;
}

plat::LRESULT CPassWordEditEx::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    const plat::LRESULT result = CSingleEditEx::WindowProc(message, wParam, lParam);
    // EM_LIMITTEXT needs the created window, so the base handling runs first.
    if (message == plat::WM_CREATE)
        SendMessage(plat::EM_LIMITTEXT, kMaxLength);
    return result;
}
