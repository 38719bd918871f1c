#include "skin/controls/CControlUI.h"

#include "diag/LogWriter.h"
#include "plat/ui/Window.h"
#include "skin/SkinValues.h"
#include "skin/builder/CIDialogBuilder.h"
#include "skin/controls/AttributeTable.h"

CControlUI::CControlUI(std::weak_ptr<CIDialogBuilder> owner, int type) : type_(type), owner_(std::move(owner)) {}

CControlUI::~CControlUI() = default;

std::shared_ptr<CControlUI> CControlUI::GetRoot()
{
    if (const auto parent = parent_.lock())
        return parent->GetRoot();
    return shared_from_this();
}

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

void CControlUI::SetPos(int x, int y)
{
    pos_ = {x, y};
    Mark(true, true);
}

void CControlUI::SetTextColors(plat::COLORREF hover, plat::COLORREF pressed, plat::COLORREF disabled,
                               plat::COLORREF normal)
{
    textColors_[kStateHover] = hover;
    textColors_[kStatePressed] = pressed;
    textColors_[kStateDisabled] = disabled;
    textColors_[kStateNormal] = normal;
    needsRepaint_ = 1;
}

void CControlUI::Invalidate() { needsRepaint_ = 0; }

void CControlUI::InvalidateInParent() { needsRelayout_ = 0; }

int CControlUI::MoveBy(int, int) { return 0; }

int CControlUI::ApplyState(plat::UINT, plat::WPARAM, plat::LPARAM) { return 0; }

plat::HWND CControlUI::GetControlHwnd()
{
    plat::Window* window = GetControlWindow();
    return window ? window->GetSafeHwnd() : 0;
}

void CControlUI::AppendChild(std::shared_ptr<CControlUI> child) { children_.push_back(std::move(child)); }

void CControlUI::ReleaseTree()
{
    for (const auto& child : children_)
        child->ReleaseTree();
    children_.clear();
}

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
    const auto owner = owner_.lock();
    if (!owner)
        return 0;
    return owner->Notify(plat::WM_COMMAND, code, GetControlId(), shared_from_this(), 0);
}

void CControlUI::SetAttribute(std::string_view name, std::string_view value)
{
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
    if (!table.Apply(*this, name, value)) {
        const std::string unknown(name);
        Common::WriteError(Common::GetLogWriter(), "skin: control type %d ignores the attribute \"%s\"", type_,
                           unknown.c_str());
    }
}

void CControlUI::SetControlIdValue(std::string_view value) { controlId_ = skin::ParseInt(value); }

void CControlUI::SetEnabledValue(std::string_view value) { enabled_ = skin::ParseInt(value) != 0 ? 1 : 0; }

void CControlUI::SetVisibleValue(std::string_view value) { visible_ = skin::ParseInt(value) != 0 ? 1 : 0; }

void CControlUI::SetTextValue(std::string_view value) { text_ = value; }

void CControlUI::SetFontValue(std::string_view value)
{
    const auto parts = skin::SplitList(value);
    if (parts.size() != 5)
        return;
    font_ = CFontData(std::string(parts[0]), skin::ParseInt(parts[1]), skin::ParseInt(parts[3]) != 0,
                      skin::ParseInt(parts[4]) != 0, static_cast<unsigned char>(skin::ParseInt(parts[2])) != 0);
}

void CControlUI::SetPosValue(std::string_view value)
{
    if (const auto xy = skin::ParseInts(value, 2))
        pos_ = {(*xy)[0], (*xy)[1]};
}

void CControlUI::SetSizeValue(std::string_view value)
{
    if (const auto r = skin::ParseInts(value, 4))
        sizeRect_ = {(*r)[0], (*r)[1], (*r)[2], (*r)[3]};
}

void CControlUI::SetColorValue(int state, std::string_view value)
{
    if (const auto color = skin::ParseColor(value))
        textColors_[static_cast<std::size_t>(state)] = *color;
}

void CControlUI::SetNormalColorValue(std::string_view value) { SetColorValue(kStateNormal, value); }
void CControlUI::SetHoverColorValue(std::string_view value) { SetColorValue(kStateHover, value); }
void CControlUI::SetPressedColorValue(std::string_view value) { SetColorValue(kStatePressed, value); }
void CControlUI::SetDisabledColorValue(std::string_view value) { SetColorValue(kStateDisabled, value); }
void CControlUI::SetFocusColorValue(std::string_view value) { SetColorValue(kStateFocused, value); }
