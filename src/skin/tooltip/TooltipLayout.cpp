/*
 * Turns the parsed tooltip items into lines and paints them; Measure must run before Draw, since
 * Draw reads the lines_ and size_ that Measure rebuilds. Measure walks the items once, opening a
 * new line at each break, giving each rule a line of its own, and recording every piece's x offset
 * and size. Draw then walks the same lines from top to bottom and shifts each one by its alignment
 * within the widest line. Fonts are made on first use for each style and kept in fonts_. Images
 * are measured and drawn through ImageSource, so a picture that cannot be loaded takes no space
 * and draws nothing.
 */
#include "skin/tooltip/TooltipLayout.h"

#include <algorithm>

#include "plat/ui/Bitmap.h"
#include "plat/ui/DC.h"
#include "skin/resources/CImageManager.h"

namespace {

// Tab stops fall at multiples of this many pixels from the line's start.
constexpr int kTabWidth = 40;
// Height of a line that holds a horizontal rule; the rule is drawn through its middle.
constexpr int kRuleHeight = 7;

}  // namespace

TooltipLayout::TooltipLayout(std::vector<TooltipItem> items, plat::FontSpec font)
    : items_(std::move(items)), font_(std::move(font))
{
}

void TooltipLayout::SetImageList(std::string pictureName, plat::Size cell)
{
    imageList_ = std::move(pictureName);
    imageCell_ = cell;
}

const plat::Font& TooltipLayout::FontFor(const TooltipItem& item)
{
    // Each mix of bold, italic and underline gets its own cache slot, keys 0 to 7; colour and
    // strike do not change the font, so they share a slot. Example: bold plus underline gives 1 |
    // 4 = 5.
    const int key = (item.bold ? 1 : 0) | (item.italic ? 2 : 0) | (item.underline ? 4 : 0);
    auto& font = fonts_[key];
    if (!font) {
        // Starts from the base spec so face and size stay; without bold the base weight is kept
        // rather than set to normal.
        plat::FontSpec spec = font_;
        spec.weight = item.bold ? plat::FW_BOLD : spec.weight;
        spec.italic = item.italic;
        spec.underline = item.underline;
        font = std::make_unique<plat::Font>(spec);
    }
    return *font;
}

bool TooltipLayout::ImageSource(const TooltipItem& item, std::shared_ptr<CIMageData>& picture, plat::Rect& source) const
{
    // A non-negative listIndex marks an "ilst" item, which takes its picture from the image list
    // instead of its own name.
    const std::string& name = item.listIndex >= 0 ? imageList_ : item.image;
    if (name.empty() || !CImageManager::Instance().LoadImage(name))
        return false;
    picture = CImageManager::Instance().GetImage(name);
    if (!picture)
        return false;
    if (item.listIndex < 0) {
        source = {0, 0, picture->width, picture->height};
        return true;
    }
    if (imageCell_.cx <= 0 || imageCell_.cy <= 0)
        return false;
    // Cells are counted row by row from the top left. Example: a 64x32 strip with 16x16 cells has
    // 4 columns and 2 rows, so indexes 0 to 7 are valid, and index 5 is the cell at x 16, y 16.
    const int columns = picture->width / imageCell_.cx;
    if (columns <= 0 || item.listIndex >= columns * (picture->height / imageCell_.cy))
        return false;
    source = plat::Rect::FromSize(item.listIndex % columns * imageCell_.cx, item.listIndex / columns * imageCell_.cy,
                                  imageCell_.cx, imageCell_.cy);
    return true;
}

plat::Size TooltipLayout::ImageSize(const TooltipItem& item) const
{
    std::shared_ptr<CIMageData> picture;
    plat::Rect source;
    if (!ImageSource(item, picture, source))
        return {};
    // A zero size keeps the source's own extent, and a percent scales it. Example: cx 50% of a
    // 32-pixel cell gives 16, while cx 50 without percent gives 50.
    const auto scale = [](int given, bool percent, int natural) {
        if (given == 0)
            return natural;
        return percent ? natural * given / 100 : given;
    };
    return {scale(item.cx, item.cxPercent, source.Width()), scale(item.cy, item.cyPercent, source.Height())};
}

plat::Size TooltipLayout::Measure(plat::DC& dc)
{
    // Starts over with one empty line so Measure can run again; the default item's font sets the
    // height used for breaks and tabs.
    lines_.assign(1, Line{});
    dc.SelectFont(&FontFor(TooltipItem{}));
    const int textHeight = dc.GetTextExtent("Ag").cy;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const TooltipItem& item = items_[i];
        Line& line = lines_.back();
        // A line takes the alignment of its first piece; later pieces on the same line do not
        // change it.
        if (line.pieces.empty())
            line.align = item.align;
        plat::Size size;
        switch (item.kind) {
        case TooltipItem::kBreak:
            line.height = std::max(line.height, textHeight);  // an empty line keeps its height
            lines_.emplace_back();
            continue;
        case TooltipItem::kRule: {
            // A rule never shares a line: text before it is closed off first, and a fresh line is
            // opened after it. Its width is set once all lines are known.
            if (!line.pieces.empty())
                lines_.emplace_back();
            Line& rule = lines_.back();
            rule.rule = true;
            rule.height = kRuleHeight;
            rule.pieces.push_back({i, 0, {}});
            lines_.emplace_back();
            continue;
        }
        case TooltipItem::kTab:
            // Moves to the next stop, by at least one pixel and at most kTabWidth. Example: at
            // width 95 the size is (95/40+1)*40-95 = 25, reaching 120; at width 80 it moves a full
            // 40, to 120.
            size = {(line.width / kTabWidth + 1) * kTabWidth - line.width, textHeight};
            break;
        case TooltipItem::kText:
            dc.SelectFont(&FontFor(item));
            size = dc.GetTextExtent(item.text);
            break;
        case TooltipItem::kImage:
            size = ImageSize(item);
            break;
        }
        line.pieces.push_back({i, line.width, size});
        line.width += size.cx;
        line.height = std::max(line.height, size.cy);
    }
    if (lines_.back().pieces.empty())
        lines_.pop_back();  // nothing after the last break

    // The text is as wide as its widest line and as tall as all lines together; rules are left out
    // of the width here because a percent width depends on it.
    size_ = {};
    for (const Line& line : lines_) {
        size_.cx = std::max(size_.cx, line.width);
        size_.cy += line.height;
    }
    for (Line& line : lines_) {
        if (!line.rule)
            continue;
        const TooltipItem& rule = items_[line.pieces[0].item];
        // Example: a 50% rule in text 300 wide is 150 pixels; a pixel-width rule wider than all
        // the text widens the whole result.
        line.width = rule.rulePercent ? size_.cx * rule.ruleWidth / 100 : rule.ruleWidth;
        size_.cx = std::max(size_.cx, line.width);
    }
    return size_;
}

void TooltipLayout::DrawImage(plat::DC& dc, const TooltipItem& item, const plat::Rect& target) const
{
    std::shared_ptr<CIMageData> picture;
    plat::Rect source;
    if (!ImageSource(item, picture, source))
        return;
    if (!item.mask) {
        CImageManager::DrawImage(&picture->bitmap, &dc, target, source);
        return;
    }
    // The mask colour counts only where the picture is opaque, as a colour key would.
    plat::Bitmap keyed(source.Width(), source.Height());
    // The key is laid out alpha, red, green, blue from the high byte, and each pixel that equals
    // it is written as 0.
    const std::uint32_t key = 0xFF000000u | (static_cast<std::uint32_t>(plat::GetRValue(*item.mask)) << 16) |
                              (static_cast<std::uint32_t>(plat::GetGValue(*item.mask)) << 8) | plat::GetBValue(*item.mask);
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            const std::uint32_t pixel = picture->bitmap.Pixel(source.left + x, source.top + y);
            keyed.SetPixel(x, y, pixel == key ? 0 : pixel);
        }
    }
    CImageManager::DrawImage(&keyed, &dc, target, {0, 0, source.Width(), source.Height()});
}

void TooltipLayout::Draw(plat::DC& dc, plat::Point origin, plat::COLORREF textColor)
{
    // Transparent mode keeps the box fill or the balloon's background behind the glyphs.
    dc.SetBkMode(plat::TRANSPARENT);
    int y = origin.y;
    for (const Line& line : lines_) {
        int left = origin.x;
        // Alignment is within the widest line. Example: a 100-pixel line in a 300-pixel text
        // starts 100 pixels in when centred and 200 when right-aligned.
        if (line.align == TooltipItem::kCenter)
            left += (size_.cx - line.width) / 2;
        else if (line.align == TooltipItem::kRight)
            left += size_.cx - line.width;
        for (const Placed& piece : line.pieces) {
            const TooltipItem& item = items_[piece.item];
            const plat::COLORREF color = item.color.value_or(textColor);
            // A rule line holds one piece, so the line is drawn once, across the width set in
            // Measure.
            if (line.rule) {
                dc.DrawLine({left, y + kRuleHeight / 2}, {left + line.width, y + kRuleHeight / 2}, color);
                continue;
            }
            // Pieces sit on the line's bottom, so a tall picture does not lift the text.
            plat::Rect box = plat::Rect::FromSize(left + piece.x, y + line.height - piece.size.cy, piece.size.cx, piece.size.cy);
            if (item.background && item.kind != TooltipItem::kImage)
                dc.FillSolidRect(box, *item.background);
            if (item.kind == TooltipItem::kImage) {
                DrawImage(dc, item, box);
            } else if (item.kind == TooltipItem::kText) {
                dc.SelectFont(&FontFor(item));
                dc.SetTextColor(color);
                dc.DrawText(item.text, box, plat::DT_LEFT | plat::DT_SINGLELINE | plat::DT_NOPREFIX | plat::DT_NOCLIP);
                if (item.strike) {
                    // The strike line sits one pixel below the middle of the piece.
                    const int middle = box.top + piece.size.cy / 2 + 1;
                    dc.DrawLine({box.left, middle}, {box.right, middle}, color);
                }
            }
        }
        y += line.height;
    }
}
