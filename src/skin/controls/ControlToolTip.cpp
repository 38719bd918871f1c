/*
 * Keeps one control's tooltip text and creates the platform tooltip the first time a window is
 * shown with text; later calls only change the text.
 */
#include "skin/controls/ControlToolTip.h"

#include "plat/ui/ToolTip.h"

ControlToolTip::ControlToolTip(std::uint32_t style) : style_(style) {}

ControlToolTip::~ControlToolTip() = default;

skin::Note ControlToolTip::SetTextValue(std::string_view value)
{
    if (!value.empty())
        text_ = value;
    return {};
}

void ControlToolTip::Attach(plat::HWND tool)
{
    if (!text_.empty())
        Show(tool);
}

void ControlToolTip::SetText(plat::HWND tool, std::string_view text)
{
    text_ = text;
    // A zero tool only stores the text, for Attach to show once the window exists.
    if (tool != 0)
        Show(tool);
}

void ControlToolTip::Show(plat::HWND tool)
{
    if (tip_) {
        // Once created, the tooltip only takes the new text for the given tool.
        tip_->UpdateTipText(text_, tool);
        return;
    }
    // A window that cannot take a tooltip goes without; the next text tries again.
    auto tip = std::make_unique<plat::ToolTip>();
    if (!tip->Create(tool, style_) || !tip->AddTool(tool, text_))
        return;
    tip->Activate(true);
    tip_ = std::move(tip);
}
