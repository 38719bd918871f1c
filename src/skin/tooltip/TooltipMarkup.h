#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/ui/Types.h"

// One piece of a tooltip text after its inline tags are read.
struct TooltipItem {
    enum Kind { kText, kTab, kBreak, kRule, kImage };
    enum Align { kLeft, kCenter, kRight };

    Kind kind = kText;
    std::string text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<plat::COLORREF> color;       // text colour; the tooltip's own when empty
    std::optional<plat::COLORREF> background;  // fill behind the text
    Align align = kLeft;                       // of the line the item starts or belongs to

    // Images: a cached skin picture ("img", "bmp", "icon") or a cell of the image list
    // ("ilst"). A size is pixels, or with `percent` a share of the picture's own size.
    std::string image;
    int listIndex = -1;
    int cx = 0;
    int cy = 0;
    bool cxPercent = false;
    bool cyPercent = false;
    std::optional<plat::COLORREF> mask;  // pixels of this colour are left out
    // Rules: width in pixels, or in percent of the text width (100 when not given).
    int ruleWidth = 100;
    bool rulePercent = true;
};

// Reads the tags b, i, u, s (styles, closed by "/b" ...), br, t, ct / cti and cb / cbi
// (text and background colour by value or by index of the 16 basic colours), al=l|c|r,
// al_l, al_c, al_r (line alignment), hr[=width], and the images img, bmp, icon (=name) and
// ilst (=index) with mask, cx and cy. Tag names ignore letter case; a line feed breaks the
// line and a tab tabs. A tag it does not know is shown as text.
std::vector<TooltipItem> ParseTooltipMarkup(std::string_view text);

// "#RRGGBB", "R,G,B" or a decimal COLORREF; nullopt for anything else.
std::optional<plat::COLORREF> ParseTooltipColor(std::string_view value);
