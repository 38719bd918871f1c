#pragma once

#include "skin/controls/CSingleEditEx.h"

// The flat edit for several lines: Enter starts a new line, the text area is the window
// inset by 8 pixels, and long text scrolls down.
class CMultiLineEditEx : public CSingleEditEx {
public:
    static constexpr int kTextInset = 8;

    std::uint32_t EditStyle() const override;

protected:
    plat::Rect TextArea() override;
};
