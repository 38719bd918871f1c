#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/ui/Slider.h"
#include "skin/SkinValues.h"

namespace plat {
class Bitmap;
class DC;
class Font;
struct NMCUSTOMDRAW;
}  // namespace plat

// A trackbar drawn from pictures through the platform's custom-draw stages: one label per
// position above a tick line, the channel split at the thumb into a left picture (the part
// already reached) and a right one, and a thumb picture. The range is 0 .. label count;
// the positions a user can reach are those of the labels, 0 .. count − 1 (a position set
// beyond them by code is drawn as the last). A press on the thumb drags it from label to
// label, a press elsewhere steps one toward the press, the keys step as on any trackbar;
// each move tells the parent with WM_HSCROLL.
class CSliderCtrlEx : public plat::Slider {
public:
    static constexpr int kMarginX = 20;         // from either side to the first and last label
    static constexpr int kChannelOffsetY = 20;  // from the tick line's top to the channel's
    static constexpr int kTickTop = 25;
    static constexpr int kTickLength = 4;
    static constexpr plat::COLORREF kTickColor = plat::RGB(34, 187, 94);
    static constexpr plat::COLORREF kLabelColor = plat::RGB(110, 110, 110);
    static constexpr plat::COLORREF kDisabledColor = plat::RGB(175, 175, 175);

    CSliderCtrlEx();
    ~CSliderCtrlEx() override;

    // Replaces the labels, sets the range to 0 .. their count (without redrawing), repaints.
    virtual void SetTickLabels(std::vector<std::string> labels);
    const std::vector<std::string>& GetTickLabels() const { return labels_; }
    // The font of the labels: the window's unless a kind says otherwise.
    virtual const plat::Font* GetLabelFont() const;
    // A picture that cannot be had is not drawn; the note says so.
    skin::Note SetLeftPicture(std::string_view name);
    skin::Note SetRightPicture(std::string_view name);
    skin::Note SetThumbPicture(std::string_view name);

    // Where the last paint put the thumb and the channel (client coordinates).
    const plat::Rect& GetThumbRect() const { return thumbRect_; }
    const plat::Rect& GetChannelRect() const { return channelRect_; }
    // The x of label `index`'s centre and tick line.
    int LabelX(int index) const;

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    // The range the labels give, set without redrawing.
    void ApplyLabelRange();

private:
    struct Canvas;

    plat::LRESULT CustomDraw(const plat::NMCUSTOMDRAW& draw);
    void DrawTicks(plat::DC& dc) const;
    void DrawChannel(plat::DC& dc);
    void DrawThumb(plat::DC& dc);
    bool OnKeyDown(plat::WPARAM key);
    void OnButtonDown(plat::Point at);

    int Position() const;
    // The last position with a label.
    int LastPosition() const;
    // The position drawn: the current one, no further than the last label.
    int DrawnPosition() const;
    // The channel's split for the drawn position.
    int SplitX() const;
    // Where the channel goes: 5 pixels beyond the outer labels, as high as its left picture.
    plat::Rect ChannelArea() const;
    int NearestPosition(int x) const;
    // Moves to `position` (kept within the labels), repaints, and sends the parent `code`.
    void MoveTo(int position, plat::UINT code);
    void NotifyScroll(plat::UINT code, int position);

    std::vector<std::string> labels_;
    std::string leftPicture_;
    std::string rightPicture_;
    std::string thumbPicture_;
    plat::Rect thumbRect_;
    plat::Rect channelRect_;
    bool dragging_ = false;
    std::unique_ptr<Canvas> canvas_;  // the memory picture of the paint in progress
};
