#pragma once

#include <string>

#include "plat/ui/Types.h"

// A picture of a dialog's background, by the name it is cached under. Kind 1 is drawn below
// the caption text (stretched over the inner area when its rectangle is empty), kind 0
// above it. Rectangles are relative to the inner area (the client area inside the border).
struct PictureRecord {
    static constexpr int kAboveCaption = 0;
    static constexpr int kBelowCaption = 1;

    int kind = kBelowCaption;
    std::string name;
    plat::Rect rect;
    plat::Rect clip;  // empty: the inner area
};

// A coloured rectangle of a dialog's background: flat (gradient 0) or a gradient from
// color2 to color1, horizontal or vertical, with flat percentages at both ends.
struct ColorRect {
    plat::Rect rect;
    int gradient = 0;
    plat::COLORREF color1 = 0;
    plat::COLORREF color2 = 0;
    int horizontal = 0;
    int startFlat = 0;
    int endFlat = 0;
};
