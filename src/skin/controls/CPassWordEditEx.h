#pragma once

#include "skin/controls/CSingleEditEx.h"

// The flat edit for a password: what is typed is shown masked, at most kMaxLength
// characters; the window text is the password itself.
class CPassWordEditEx : public CSingleEditEx {
public:
    static constexpr int kMaxLength = 15;

    std::uint32_t EditStyle() const override;

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
};
