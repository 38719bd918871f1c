#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/ui/Window.h"
#include "skin/controls/CWindowControl.h"

class CPPToolTip;
namespace plat {
struct AccessibleDescription;
}

// The skin's tab strip: a plain child window that draws a row of tabs from pictures, each
// tab standing for one page window of the dialog. Selecting a tab shows its page and hides
// the others. When the tabs are wider than the strip, two arrow buttons at its right end
// scroll the row. Tabs and arrows show their texts in a rich tooltip.
class CVirtualTabCtrl : public CWindowControl<plat::Window> {
public:
    class CTabItem {
    public:
        virtual ~CTabItem() = default;
        std::string text;
        int width = 0;
        int height = 0;  // the strip's client height when the tab was added
        plat::HWND page = 0;
        std::string extraText;  // kept for the caller, not shown
    };

    // What the mouse is over (`hot`) besides a tab index.
    static constexpr int kHotLeftArrow = -100;
    static constexpr int kHotRightArrow = -99;
    static constexpr int kHotNothing = -98;
    static constexpr int kHotOutside = -1;  // the mouse left the strip

    static constexpr int kMinTabWidth = 98;
    static constexpr int kMaxTabWidth = 295;
    static constexpr int kTabPadding = 10;
    static constexpr int kArrowSize = 24;
    static constexpr int kArrowMargin = 4;
    static constexpr int kTipInitialDelay = 3000;

    // Picture names by drawing state (ControlState).
    using PictureSet = std::array<std::string, kStateCount>;

    explicit CVirtualTabCtrl(std::weak_ptr<CIDialogBuilder> owner);
    ~CVirtualTabCtrl() override;

    // Appends a tab for `page`; false when `page` has a tab already.
    bool AddTab(std::string_view text, plat::HWND page, std::string_view extraText = {});
    // Shows the page of tab `index` and hides the pages of the others; false when there is
    // no such tab.
    bool SelectTab(int index);
    // True: every tab is kMinTabWidth wide whatever its text.
    void SetFixedWidth(bool fixed) { fixedWidth_ = fixed; }

    int GetTabCount() const { return static_cast<int>(tabs_.size()); }
    const CTabItem& GetTab(int index) const { return tabs_.at(static_cast<std::size_t>(index)); }
    int GetSelected() const { return selected_; }
    int GetHot() const { return hot_; }
    int GetFirstVisible() const { return firstVisible_; }
    int GetTotalWidth() const { return totalWidth_; }
    bool IsScrollEnabled() const { return scrollEnabled_; }
    // The places of the tabs shown, from the first visible one on.
    const std::vector<plat::Rect>& GetVisibleRects() const { return visibleRects_; }
    const plat::Rect& GetLeftArrowRect() const { return leftArrowRect_; }
    const plat::Rect& GetRightArrowRect() const { return rightArrowRect_; }
    const PictureSet& GetTabPictures() const { return tabPictures_; }
    const PictureSet& GetLeftArrowPictures() const { return leftArrowPictures_; }
    const PictureSet& GetRightArrowPictures() const { return rightArrowPictures_; }
    const std::string& GetLeftTip() const { return leftTip_; }
    const std::string& GetRightTip() const { return rightTip_; }
    // The tooltip, once the mouse has shown one.
    const CPPToolTip* GetToolTip() const { return richTip_.get(); }

    skin::Note SetAttribute(std::string_view name, std::string_view value) override;
    bool CreateControlWindow() override;
    bool InitWindow() override;
    int Paint(plat::DC& dc) override;

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

    // A tab index, or kHotLeftArrow / kHotRightArrow / kHotNothing.
    virtual int HitTest(plat::Point p) const;
    // Places the two arrows at the right end, centred vertically.
    virtual void LayoutArrows();
    // Shows the tooltip of `hot` (kHotOutside hides it).
    virtual void ShowTip(int hot);
    virtual void OnTabClick(int index);

private:
    skin::Note SetTabPictures(std::string_view value);
    skin::Note SetLeftArrowPictures(std::string_view value);
    skin::Note SetRightArrowPictures(std::string_view value);
    skin::Note SetLeftTip(std::string_view value);
    skin::Note SetRightTip(std::string_view value);

    plat::Rect ClientArea() const;
    // Width left for the tabs in front of the arrows.
    int RowWidth() const;
    void LayoutRow();
    void ScrollLeft();
    void ScrollRight();
    int TextWidth(std::string_view text) const;
    // `entering`: the pointer state changed with this move.
    void OnMouseMove(plat::Point p, bool entering);
    void OnButtonDown(plat::Point p);
    // Selects tab `index` and scrolls the row until it shows (the arrow keys; assistive
    // technology's action on a tab).
    void SelectByKey(int index);
    void Describe(plat::AccessibleDescription& d) const;

    PictureSet tabPictures_;
    PictureSet leftArrowPictures_;
    PictureSet rightArrowPictures_;
    std::string leftTip_;
    std::string rightTip_;
    std::unique_ptr<CPPToolTip> richTip_;
    bool fixedWidth_ = false;
    int totalWidth_ = 0;
    int selected_ = 0;
    int hot_ = 0;
    int firstVisible_ = 0;
    bool scrollEnabled_ = false;
    plat::Rect leftArrowRect_;
    plat::Rect rightArrowRect_;
    std::vector<CTabItem> tabs_;
    std::vector<plat::Rect> visibleRects_;
};
