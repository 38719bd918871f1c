/*
 * Implements the state every skin control shares: flags and text changed through setters that mark
 * the control for repaint or relayout, a tree of child controls held by shared pointers with weak
 * links back to the parent and the owning dialog, and the reading of element attributes.
 * SetAttribute looks a name up in a static table of exact names; each setter parses the value and
 * returns a note for the skin's author. NotifyOwner forwards commands to the owning dialog only
 * while that dialog still exists.
 */
#include "skin/controls/CControlUI.h"

#include "plat/ui/Window.h"
#include "skin/SkinValues.h"
#include "skin/builder/CIDialogBuilder.h"
#include "skin/controls/AttributeTable.h"

CControlUI::CControlUI(std::weak_ptr<CIDialogBuilder> owner, int type) : type_(type), owner_(std::move(owner)) {}

CControlUI::~CControlUI() = default;

void CControlUI::Mark(bool repaint, bool relayout)
{
    if (repaint)
        needsRepaint_ = 1;
    if (relayout)
        needsRelayout_ = 1;
    InvalidateInParent();
}

void CControlUI::SetEnabled(bool enabled)
{
    enabled_ = enabled ? 1 : 0;
    Mark(true, false);
}

void CControlUI::SetVisible(bool visible)
{
    visible_ = visible ? 1 : 0;
    Mark(true, true);
}

void CControlUI::SetChecked(bool checked)
{
    checked_ = checked ? 1 : 0;
    Mark(true, true);
}

void CControlUI::SetText(std::string_view text)
{
    text_ = text;
    Invalidate();
}

void CControlUI::SetFont(const CFontData& font)
{
    font_ = font;
    InvalidateInParent();
}

void CControlUI::Invalidate() { needsRepaint_ = 0; }

void CControlUI::InvalidateInParent() { needsRelayout_ = 0; }

int CControlUI::MoveBy(int, int) { return 0; }

int CControlUI::ApplyState(plat::UINT, plat::WPARAM, plat::LPARAM) { return 0; }

// Kinds without a window give the handle 0.
plat::HWND CControlUI::GetControlHwnd()
{
    plat::Window* window = GetControlWindow();
    return window ? window->GetSafeHwnd() : 0;
}

void CControlUI::AppendChild(std::shared_ptr<CControlUI> child) { children_.push_back(std::move(child)); }

// Recurses before clearing, so a child that something else still holds loses its own children too.
void CControlUI::ReleaseTree()
{
    for (const auto& child : children_)
        child->ReleaseTree();
    children_.clear();
}

// Depth-first in child order, so with duplicate ids the first one met wins; nullptr when none
// matches.
std::shared_ptr<CControlUI> CControlUI::FindControl(int controlId)
{
    if (GetControlId() == controlId)
        return shared_from_this();
    for (const auto& child : children_) {
        if (auto found = child->FindControl(controlId))
            return found;
    }
    return nullptr;
}

plat::LRESULT CControlUI::NotifyOwner(int code)
{
    // The dialog is held weakly; once it is gone, the notification is dropped and 0 returned.
    const auto owner = owner_.lock();
    if (!owner)
        return 0;
    return owner->Notify(plat::WM_COMMAND, code, GetControlId(), shared_from_this(), 0);
}

skin::Note CControlUI::SetAttribute(std::string_view name, std::string_view value)
{
    // Built once on the first call; names must match exactly, so a name that differs only in
    // letter case gets the unknown-attribute note.
    static const AttributeTable<CControlUI> table(NameMatch::kExact, {
        {"ControlId", &CControlUI::SetControlIdValue},
        {"bEnabled", &CControlUI::SetEnabledValue},
        {"bVisable", &CControlUI::SetVisibleValue},
        {"Text", &CControlUI::SetTextValue},
        {"FontData", &CControlUI::SetFontValue},
        {"Pos", &CControlUI::SetPosValue},
        {"ControlSize", &CControlUI::SetSizeValue},
        {"ControlTextNormalColor", &CControlUI::SetNormalColorValue},
        {"ControlTextHoverColor", &CControlUI::SetHoverColorValue},
        {"ControlTextPressedColor", &CControlUI::SetPressedColorValue},
        {"ControlTextDisableColor", &CControlUI::SetDisabledColorValue},
        {"ControlTextFocusColor", &CControlUI::SetFocusColorValue},
    });
    if (auto note = table.Apply(*this, name, value))
        return *note;
    return "unknown attribute of this control; ignored";
}

skin::Note CControlUI::SetControlIdValue(std::string_view value)
{
    return skin::ReadNumberInto(controlId_, value, skin::NumberRange::kAny);
}

skin::Note CControlUI::SetEnabledValue(std::string_view value) { return skin::ReadFlagInto(enabled_, value); }

skin::Note CControlUI::SetVisibleValue(std::string_view value) { return skin::ReadFlagInto(visible_, value); }

skin::Note CControlUI::SetTextValue(std::string_view value)
{
    text_ = value;
    return {};
}

skin::Note CControlUI::SetFontValue(std::string_view value)
{
    using skin::NumberRange;
    // Example: "Tahoma,12,0,1,0" splits into five parts; the numbers after the face are height 12,
    // underline 0, bold 1, italic 0.
    const auto parts = skin::SplitList(value);
    if (parts.size() != 5)
        return "needs face,height,underline,bold,italic, not " + std::to_string(parts.size()) + " parts; ignored";
    // Offset past the face and the comma after it, where the four numbers start.
    const std::size_t face = parts[0].size() + 1;
    static constexpr NumberRange kRanges[] = {NumberRange::kCoordinate, NumberRange::kAny, NumberRange::kAny,
                                              NumberRange::kAny};
    const auto numbers = skin::ReadNumbers(value.substr(face), kRanges);
    const auto& n = *numbers.value;
    // The value lists height, underline, bold, italic, while the constructor takes bold, italic,
    // underline, hence n[2], n[3], n[1].
    font_ = CFontData(std::string(parts[0]), n[0], n[2] != 0, n[3] != 0, static_cast<unsigned char>(n[1]) != 0);
    return numbers.note;
}

skin::Note CControlUI::SetPosValue(std::string_view value)
{
    const auto xy = skin::ReadNumbers(value, 2, skin::NumberRange::kCoordinate);
    // An unreadable position leaves the old one; only the note reports it.
    if (xy.value)
        pos_ = {(*xy.value)[0], (*xy.value)[1]};
    return xy.note;
}

skin::Note CControlUI::SetSizeValue(std::string_view value)
{
    const auto r = skin::ReadNumbers(value, 4, skin::NumberRange::kCoordinate);
    // The four numbers go into the rectangle in the order the value writes them.
    if (r.value)
        sizeRect_ = {(*r.value)[0], (*r.value)[1], (*r.value)[2], (*r.value)[3]};
    return r.note;
}

skin::Note CControlUI::SetColorValue(int state, std::string_view value)
{
    // The state doubles as the index into textColors_, one slot per ControlState below
    // kStateCount.
    return skin::ReadColorInto(textColors_[static_cast<std::size_t>(state)], value);
}

skin::Note CControlUI::SetNormalColorValue(std::string_view value) { return SetColorValue(kStateNormal, value); }
skin::Note CControlUI::SetHoverColorValue(std::string_view value) { return SetColorValue(kStateHover, value); }
skin::Note CControlUI::SetPressedColorValue(std::string_view value) { return SetColorValue(kStatePressed, value); }
skin::Note CControlUI::SetDisabledColorValue(std::string_view value) { return SetColorValue(kStateDisabled, value); }
skin::Note CControlUI::SetFocusColorValue(std::string_view value) { return SetColorValue(kStateFocused, value); }
