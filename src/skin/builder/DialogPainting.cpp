// The dialog's whole painting at WM_ERASEBKGND: background, bands, colour rectangles,
// border, pictures below the caption text, the caption text, pictures above it.
#include "plat/ui/Bitmap.h"
#include "plat/ui/DC.h"
#include "plat/ui/Font.h"
#include "plat/ui/Window.h"
#include "skin/builder/CIDialogBuilder.h"
#include "skin/resources/CImageManager.h"

namespace {

// The colours of the caption text's shadow and of the text itself, as DrawCaptionText passes them
// to DrawString.
constexpr std::uint32_t kCaptionShadow = 0x806E6E6E;
constexpr std::uint32_t kCaptionText = 0xFFFFFFFF;

// A gradient of 0 fills the rectangle with color1 alone. In both gradient branches startFlat goes
// with color2 and endFlat with color1; the direction only changes the order in which the pairs are
// passed.
void FillColorRect(plat::DC& dc, const ColorRect& color)
{
    if (color.gradient == 0) {
        dc.FillSolidRect(color.rect, color.color1);
        return;
    }
    // From color2 to color1: bottom to top when horizontal, else left to right.
    if (color.horizontal != 0)
        dc.GradientFill(color.rect, color.color1, color.color2, true, color.endFlat, color.startFlat);
    else
        dc.GradientFill(color.rect, color.color2, color.color1, false, color.startFlat, color.endFlat);
}

// Built once on first use and shared by every dialog's caption.
const plat::Font& CaptionFont()
{
    static const plat::Font font({"Microsoft Sans Serif", -12, plat::FW_NORMAL, false, false});
    return font;
}

}  // namespace

// Paints in layers, each over the one before: background, caption band, bottom band, colour
// rectangles in file order, border, then pictures and caption text. A title or bottom colour of 0
// draws no band. The caption band runs from the top of the client area down to y = captionHeight_
// + borderSize_.
void CIDialogBuilder::PaintBackground(plat::DC& dc)
{
    plat::Window* window = DialogWindow();
    if (!window)
        return;
    const plat::Rect client = window->GetClientRect();
    dc.FillSolidRect(client, backgroundColor_);
    if (captionHeight_ != 0 && titleColor_ != 0)
        dc.FillSolidRect({client.left, client.top, client.right, captionHeight_ + borderSize_}, titleColor_);
    if (bottomHeight_ != 0 && bottomColor_ != 0)
        dc.FillSolidRect({client.left, client.bottom - borderSize_ - bottomHeight_, client.right, client.bottom},
                         bottomColor_);
    for (const ColorRect& color : colorRects_)
        FillColorRect(dc, color);
    if (borderSize_ != 0)
        dc.FrameRect(client, borderColors_[static_cast<std::size_t>(GetBorderState()) % borderColors_.size()]);
    const plat::Rect inner = client.Deflate(borderSize_, borderSize_);
    PaintPictures(dc, inner, PictureRecord::kBelowCaption);
    // captionTextRect_ is passed by reference, so the default rectangle chosen on the first paint
    // is kept for later paints.
    DrawCaptionText(dc, captionTextRect_);
    PaintPictures(dc, inner, PictureRecord::kAboveCaption);
}

// Draws the pictures of one kind in the order they were added, skipping names the image manager
// has no image for. Each rectangle is offset by the border width because it is relative to the
// inner area.
void CIDialogBuilder::PaintPictures(plat::DC& dc, const plat::Rect& inner, int kind)
{
    CImageManager& images = CImageManager::Instance();
    for (const PictureRecord& record : pictures_) {
        if (record.kind != kind)
            continue;
        const auto image = images.GetImage(record.name);
        if (!image)
            continue;
        const plat::Rect whole{0, 0, image->width, image->height};
        const plat::Rect target = record.rect.Offset(borderSize_, borderSize_);
        if (kind == PictureRecord::kAboveCaption) {
            // Pictures above the caption need a rectangle and are cut to the inner area.
            if (record.rect.IsEmpty())
                continue;
            const plat::Rect visible = target.Intersect(inner);
            if (!visible.IsEmpty())
                CImageManager::DrawImage(&image->bitmap, &dc, visible, whole);
            continue;
        }
        if (record.rect.IsEmpty()) {
            CImageManager::DrawImage(&image->bitmap, &dc, inner, whole);
        } else if (target.Width() > inner.Width() || target.Height() > inner.Height()) {
            // Only the part that can show is copied, unscaled from the picture's top-left.
            const plat::Rect clip = record.clip.IsEmpty() ? inner : record.clip;
            const plat::Rect visible = clip.Intersect(target);
            // part has the picture's size, but only the visible extent is copied into it. Example:
            // a 300 by 200 picture with a 250 by 150 visible area copies 150 rows of 1000 bytes
            // each, at four bytes a pixel.
            plat::Bitmap part(image->width, image->height);
            const int rowBytes = std::min(visible.Width(), image->width) * 4;
            for (int y = 0; y < std::min(visible.Height(), image->height); ++y)
                std::copy_n(image->bitmap.Bits() + y * image->bitmap.Stride(), rowBytes, part.Bits() + y * part.Stride());
            CImageManager::DrawImage(&part, &dc, target, whole);
        } else {
            CImageManager::DrawImage(&image->bitmap, &dc, target, whole);
        }
    }
}

// With an empty rectangle, a default one is stored first, even when there is no text. Example:
// borderSize_ 2 gives {38, 8, 400, 20}.
void CIDialogBuilder::DrawCaptionText(plat::DC& dc, plat::Rect& rect)
{
    if (rect.IsEmpty())
        rect = {4 * borderSize_ + 30, 4 * borderSize_, 400, 20};
    if (captionText_.empty())
        return;
    const float x = static_cast<float>(rect.left + captionTextOffset_.x);
    const float y = static_cast<float>(rect.top + captionTextOffset_.y);
    const auto width = static_cast<float>(rect.Width());
    const auto height = static_cast<float>(rect.Height());
    // The shadow is drawn half a pixel down and to the right, then the text is drawn over it.
    dc.DrawString(captionText_, CaptionFont(), x + 0.5f, y + 0.5f, width, height, kCaptionShadow);
    dc.DrawString(captionText_, CaptionFont(), x, y, width, height, kCaptionText);
}
