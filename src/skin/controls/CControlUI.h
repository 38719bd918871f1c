#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/ui/Types.h"
#include "skin/SkinValues.h"
#include "skin/controls/CFontData.h"

namespace plat {
class DC;
class Window;
}  // namespace plat
class CIDialogBuilder;

// The type numbers of the control kinds.
enum ControlType : int {
    kControlLabel = 0,
    kControlLabelEx = 1,
    kControlButton = 2,
    kControlCheckBox = 3,
    kControlRadioBox = 4,
    kControlComboBox = 5,
    kControlSlider = 6,
    kControlSingleEdit = 7,
    kControlMultilineEdit = 8,
    kControlPassWordEdit = 9,
    kControlListCtrl = 12,
    kControlHtmlFrame = 14,
    kControlContainer = 15,
    kControlTabCtrl = 18,
};

// Indexes of a control's text colours, which are also the drawing states of buttons:
// normal, disabled, (unused), focused, mouse over, pressed.
enum ControlState : int {
    kStateNormal = 0,
    kStateDisabled = 1,
    kStateUnused = 2,
    kStateFocused = 3,
    kStateHover = 4,
    kStatePressed = 5,
    kStateCount = 6,
};

// The base of every skin control: the attributes all controls share, its place in the
// control tree of its dialog, and the operations dialog code uses. Window-backed kinds also
// derive from a platform window class (see CWindowControl); containers own no window.
class CControlUI : public std::enable_shared_from_this<CControlUI> {
public:
    CControlUI(std::weak_ptr<CIDialogBuilder> owner, int type);
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    virtual int GetControlId() const { return controlId_; }
    virtual int GetControlType() const { return type_; }

    virtual bool IsEnabled() const { return enabled_ != 0; }
    virtual void SetEnabled(bool enabled);
    virtual bool IsVisible() const { return visible_ != 0; }
    virtual void SetVisible(bool visible);
    virtual bool IsChecked() const { return checked_ != 0; }
    virtual void SetChecked(bool checked);
    virtual void SetText(std::string_view text);
    virtual void SetToolTipText(std::string_view) {}
    bool NeedsRepaint() const { return needsRepaint_ != 0; }
    bool NeedsRelayout() const { return needsRelayout_ != 0; }
    virtual void SetFont(const CFontData& font);
    void SetPressed() { pressed_ = 1; }
    void ClearPressed() { pressed_ = 0; }
    void Check() { checked_ = 1; }
    void Uncheck() { checked_ = 0; }
    void SetHover() { hover_ = 1; }
    void ClearHover() { hover_ = 0; }
    // Repaints the control's own window (with erasing).
    virtual void Invalidate();
    // Repaints the part of the parent window under the control, so transparent parts follow.
    virtual void InvalidateInParent();
    // Applies one attribute of the control's element and says what the skin's author should
    // hear about it. Each kind handles its own names first and hands the rest to its base;
    // names nobody knows are ignored.
    virtual skin::Note SetAttribute(std::string_view name, std::string_view value);
    virtual int Paint(plat::DC&) { return 0; }
    std::shared_ptr<CControlUI> GetSelf() { return shared_from_this(); }
    // Sets up the window after it was created: font, tooltip, place, visibility, enabling.
    virtual bool InitWindow() = 0;
    // Creates the control's platform window as a child of its dialog's window.
    virtual bool CreateControlWindow() = 0;
    virtual int MoveBy(int dx, int dy);
    // WM_ENABLE and WM_SHOWWINDOW change the window (kinds may react to more).
    virtual int ApplyState(plat::UINT message, plat::WPARAM value, plat::LPARAM extra);
    plat::Point GetPos() const { return pos_; }

    // The control's window, or null for kinds without one.
    virtual plat::Window* GetControlWindow() { return nullptr; }
    plat::HWND GetControlHwnd();

    // Tree.
    const std::vector<std::shared_ptr<CControlUI>>& GetChildren() const { return children_; }
    void AppendChild(std::shared_ptr<CControlUI> child);
    std::shared_ptr<CControlUI> GetParentControl() const { return parent_.lock(); }
    void SetParentControl(std::weak_ptr<CControlUI> parent) { parent_ = std::move(parent); }
    std::shared_ptr<CIDialogBuilder> GetOwner() const { return owner_.lock(); }
    // Empties every children list below this control, so the tree can be released.
    void ReleaseTree();
    // This control when its id matches, else the first match depth-first below it.
    std::shared_ptr<CControlUI> FindControl(int controlId);

    const std::string& GetText() const { return text_; }
    const CFontData& GetFontData() const { return font_; }
    // The `ControlSize` rectangle: the window's rectangle in the dialog before the `Pos` offset.
    const plat::Rect& GetSizeRect() const { return sizeRect_; }
    // Where the window goes: the size rectangle moved by the position offset.
    plat::Rect GetPlacedRect() const { return sizeRect_.Offset(pos_.x, pos_.y); }
    plat::COLORREF GetTextColor(int state) const { return textColors_[static_cast<std::size_t>(state)]; }
    void SetTextColor(int state, plat::COLORREF color) { textColors_[static_cast<std::size_t>(state)] = color; }
    bool IsHover() const { return hover_ != 0; }
    bool IsPressed() const { return pressed_ != 0; }

    // Sends WM_COMMAND with `code` and this control's id to the owning dialog's notify callback.
    plat::LRESULT NotifyOwner(int code);

protected:
    void SetControlType(int type) { type_ = type; }
    void SetSizeRect(const plat::Rect& rect) { sizeRect_ = rect; }
    // Sets needsRepaint and/or needsRelayout, then repaints the parent under the control.
    void Mark(bool repaint, bool relayout);

    int enabled_ = 1;
    int visible_ = 1;
    plat::Point pos_;
    std::string text_;
    CFontData font_;
    plat::Rect sizeRect_{0, 0, 16, 16};
    std::array<plat::COLORREF, kStateCount> textColors_{};
    int checked_ = 0;
    int hover_ = 0;
    int pressed_ = 0;
    int needsRepaint_ = 0;
    int needsRelayout_ = 0;
    int controlId_ = 0;

private:
    skin::Note SetControlIdValue(std::string_view value);
    skin::Note SetEnabledValue(std::string_view value);
    skin::Note SetVisibleValue(std::string_view value);
    skin::Note SetTextValue(std::string_view value);
    skin::Note SetFontValue(std::string_view value);
    skin::Note SetPosValue(std::string_view value);
    skin::Note SetSizeValue(std::string_view value);
    skin::Note SetNormalColorValue(std::string_view value);
    skin::Note SetHoverColorValue(std::string_view value);
    skin::Note SetPressedColorValue(std::string_view value);
    skin::Note SetDisabledColorValue(std::string_view value);
    skin::Note SetFocusColorValue(std::string_view value);
    skin::Note SetColorValue(int state, std::string_view value);

    int type_;
    std::vector<std::shared_ptr<CControlUI>> children_;
    std::weak_ptr<CControlUI> parent_;
    std::weak_ptr<CIDialogBuilder> owner_;
};
