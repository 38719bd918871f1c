#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plat/ui/Font.h"
#include "plat/ui/Types.h"
#include "skin/tooltip/TooltipMarkup.h"

namespace plat {
class DC;
}

// Lays out the items of a tooltip text in lines and draws them.
class TooltipLayout {
public:
    TooltipLayout(std::vector<TooltipItem> items, plat::FontSpec font);

    // The picture strip that "ilst" indexes, cut into cells of `cell` size.
    void SetImageList(std::string pictureName, plat::Size cell);
    // Breaks the items into lines; returns the size of the whole text.
    plat::Size Measure(plat::DC& dc);
    // Draws the measured text with its top-left corner at `origin`.
    void Draw(plat::DC& dc, plat::Point origin, plat::COLORREF textColor);

private:
    struct Placed {
        std::size_t item;
        int x;
        plat::Size size;
    };
    struct Line {
        std::vector<Placed> pieces;
        int width = 0;
        int height = 0;
        TooltipItem::Align align = TooltipItem::kLeft;
        bool rule = false;
    };

    const plat::Font& FontFor(const TooltipItem& item);
    // The picture and the part of it an image item shows; false when there is none.
    bool ImageSource(const TooltipItem& item, std::shared_ptr<struct CIMageData>& picture, plat::Rect& source) const;
    plat::Size ImageSize(const TooltipItem& item) const;
    void DrawImage(plat::DC& dc, const TooltipItem& item, const plat::Rect& target) const;

    std::vector<TooltipItem> items_;
    plat::FontSpec font_;
    std::map<int, std::unique_ptr<plat::Font>> fonts_;
    std::string imageList_;
    plat::Size imageCell_;
    std::vector<Line> lines_;
    plat::Size size_;
};
