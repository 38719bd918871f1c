#pragma once

#include <memory>

#include "plat/ui/Window.h"
#include "skin/builder/CIDialogBuilder.h"
#include "skin/controls/CControlUI.h"

// A control that owns a platform window of class `WindowBase` (button, static, edit...):
// the common operations act on that window too. Each kind creates its window itself, as a
// child of the dialog's window, with BaseStyle() and its own style bits.
template <class WindowBase>
class CWindowControl : public WindowBase, public CControlUI {
public:
    CWindowControl(std::weak_ptr<CIDialogBuilder> owner, int type) : CControlUI(std::move(owner), type) {}

    // Both bases have members of these names; the control's are meant.
    using CControlUI::Paint;
    using CControlUI::SetFont;
    using WindowBase::SetFont;

    plat::Window* GetControlWindow() override { return this; }

    void SetEnabled(bool enabled) override
    {
        CControlUI::SetEnabled(enabled);
        if (!this->GetSafeHwnd())
            return;
        WindowBase::SetFont(font_.Get(), true);
        this->EnableWindow(enabled);
    }

    void SetVisible(bool visible) override
    {
        CControlUI::SetVisible(visible);
        if (this->GetSafeHwnd())
            this->ShowWindow(visible ? plat::SW_SHOW : plat::SW_HIDE);
    }

    void SetText(std::string_view text) override
    {
        text_ = text;
        if (this->GetSafeHwnd())
            this->SetWindowText(text);
        Invalidate();
    }

    void SetFont(const CFontData& font) override
    {
        CControlUI::SetFont(font);
        if (this->GetSafeHwnd())
            WindowBase::SetFont(font_.Get(), true);
    }

    void Invalidate() override
    {
        CControlUI::Invalidate();
        if (this->GetSafeHwnd())
            this->InvalidateRect(nullptr, true);
    }

    void InvalidateInParent() override
    {
        CControlUI::InvalidateInParent();
        if (!this->GetSafeHwnd())
            return;
        if (plat::Window* parent = plat::Window::FromHandle(this->GetParent())) {
            const plat::Rect under = this->GetRectInParent();
            parent->InvalidateRect(&under, true);
        }
        this->InvalidateRect(nullptr, true);
    }

    int MoveBy(int dx, int dy) override
    {
        if (!this->GetSafeHwnd())
            return 0;
        this->MoveWindow(this->GetRectInParent().Offset(dx, dy), true);
        return 1;
    }

    int ApplyState(plat::UINT message, plat::WPARAM value, plat::LPARAM extra) override
    {
        if (!this->GetSafeHwnd())
            return CControlUI::ApplyState(message, value, extra);
        if (message == plat::WM_ENABLE)
            this->EnableWindow(value != 0);
        else if (message == plat::WM_SHOWWINDOW)
            this->ShowWindow(value != 0 ? plat::SW_SHOW : plat::SW_HIDE);
        return 0;
    }

protected:
    // The dialog window the control's window is made in; 0 when the dialog is gone.
    plat::HWND DialogHwnd() const
    {
        const auto owner = GetOwner();
        return owner ? owner->GetHwnd() : 0;
    }

    // WS_CHILD, and WS_VISIBLE when the control is visible.
    std::uint32_t BaseStyle() const { return plat::WS_CHILD | (visible_ ? plat::WS_VISIBLE : 0u); }

    // The last steps of InitWindow: the window moved to the size rectangle offset by the
    // position (repainting), shown or hidden, enabled or disabled.
    void PlaceWindow()
    {
        this->MoveWindow(GetPlacedRect(), true);
        this->ShowWindow(visible_ ? plat::SW_SHOW : plat::SW_HIDE);
        this->EnableWindow(enabled_ != 0);
    }
};
