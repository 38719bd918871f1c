#include "skin/controls/ControlToolTip.h"

#include "plat/ui/ToolTip.h"

ControlToolTip::ControlToolTip(std::uint32_t style) : style_(style) {}

ControlToolTip::~ControlToolTip() = default;

bool ControlToolTip::SetText(plat::HWND tool, std::string_view text)
{
    if (tip_) {
        tip_->UpdateTipText(text, tool);
        return true;
    }
    if (tool == 0)
        return false;
    auto tip = std::make_unique<plat::ToolTip>();
    if (!tip->Create(tool, style_) || !tip->AddTool(tool, text))
        return false;
    tip->Activate(true);
    tip_ = std::move(tip);
    return true;
}
