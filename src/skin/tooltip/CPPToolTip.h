#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "plat/ui/Region.h"
#include "plat/ui/Window.h"
#include "skin/tooltip/CCeXDib.h"

class TooltipLayout;

// A balloon tooltip that shows a text with inline markup (see TooltipMarkup.h) at a point,
// flipped to the other side of the point where the screen ends.
class CPPToolTip : public plat::Window {
public:
    // Style bits given to Create.
    static constexpr std::uint32_t kStyleRounded = 0x1;  // rounded body
    static constexpr std::uint32_t kStyleAnchor = 0x2;   // a triangle from the body to the point
    static constexpr std::uint32_t kStyleSticky = 0x4;   // stays until hidden
    // Where the body lies from the anchor point.
    enum Direction { kBelowRight = 0, kBelowLeft = 1, kAboveRight = 2, kAboveLeft = 3 };

    static constexpr std::uintptr_t kTimerShow = 256;
    static constexpr std::uintptr_t kTimerHide = 257;
    static constexpr int kDelayAutoPop = 2;
    static constexpr int kDelayInitial = 3;

    CPPToolTip();
    ~CPPToolTip() override;

    bool Create(plat::HWND parent, std::uint32_t style = 0);
    // `which` 2 sets the auto-pop delay, 3 the initial delay; other values change nothing.
    void SetDelayTime(int which, int milliseconds);
    int GetDelayTime(int which) const;
    // The picture strip that "<ilst=n>" tags index.
    void SetImageList(std::string pictureName, plat::Size cell);

    // Shows `text` at once at `point` (the parent's client coordinates); hides after the
    // auto-pop delay unless sticky. An empty text hides the tip.
    void ShowHelpTooltip(plat::Point point, std::string_view text);
    void Hide();

    int GetDirection() const { return direction_; }
    const std::string& GetText() const { return text_; }
    // The balloon's shape in its window's coordinates.
    const plat::Region& GetBalloonRegion() const { return region_; }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    struct Geometry;
    Geometry Place(plat::Point anchor, plat::Size content, int direction) const;
    void Paint(plat::DC& dc);
    void PaintBody(plat::DC& dc, const plat::Rect& body);

    plat::HWND parent_ = 0;
    std::uint32_t style_ = 0;
    int initialDelay_ = 500;
    int autoPopDelay_ = 3000;
    int direction_ = kBelowRight;
    plat::Point anchor_;  // screen coordinates
    plat::Rect body_;     // window coordinates
    plat::Rect anchorBase_;  // where the triangle meets the body
    plat::Region region_;
    std::string text_;
    std::unique_ptr<TooltipLayout> layout_;
    std::string imageList_;
    plat::Size imageCell_;
    // The body's shaded background.
    CCeXDib background_;
};
