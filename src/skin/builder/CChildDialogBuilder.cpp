/*
 * Adapts the dialog builder for a page inside another dialog. It reads the child offset, places
 * the window there at the skin's size, and makes the window a child around the base WM_INITDIALOG
 * handling. Its hit test leaves dragging to default processing.
 */
#include "skin/builder/CChildDialogBuilder.h"

#include "plat/ui/Window.h"
#include "skin/SkinValues.h"

CChildDialogBuilder::CChildDialogBuilder(int skinId, int templateId, plat::HWND parentWindow)
    : CIDialogBuilder(skinId), templateId_(templateId), parentWindow_(parentWindow)
{
    borderSize_ = 0;
    roundCorner_ = {0, 0};
}

void CChildDialogBuilder::ApplySize()
{
    plat::Window* window = DialogWindow();
    if (!window)
        return;
    const plat::Size size = GetSize();
    window->SetWindowPos(0, childOffset_.x, childOffset_.y, size.cx, size.cy, plat::SWP_NOZORDER);
    window->ShowWindow(plat::SW_SHOW);
}

skin::Note CChildDialogBuilder::OnDialogAttribute(std::string_view name, std::string_view value)
{
    if (name != kChildOffsetAttribute)
        return CIDialogBuilder::OnDialogAttribute(name, value);
    const auto xy = skin::ReadNumbers(value, 2, skin::NumberRange::kCoordinate);
    if (xy.value)
        childOffset_ = {(*xy.value)[0], (*xy.value)[1]};
    return xy.note;
}

plat::LRESULT CChildDialogBuilder::HandleInitDialog(plat::WPARAM wParam, plat::LPARAM lParam, bool& handled)
{
    if (plat::Window* window = DialogWindow()) {
        // WS_CHILD is set before the base handler runs, so the base ApplyWindowShape returns
        // early: the page gets no shadow and no rounded region.
        window->ModifyStyle(plat::WS_CAPTION | plat::DS_MODALFRAME, plat::WS_CHILD);
        window->ModifyStyleEx(plat::WS_EX_DLGMODALFRAME | plat::WS_EX_WINDOWEDGE, 0);
    }
    const plat::LRESULT result = CIDialogBuilder::HandleInitDialog(wParam, lParam, handled);
    // WS_POPUP is dropped again after the base handler, keeping the window a child.
    if (plat::Window* window = DialogWindow())
        window->ModifyStyle(plat::WS_POPUP, plat::WS_CHILD);
    return result;
}

// handled stays false, as ProcessWindowMessage cleared it, so default processing answers the hit
// test.
plat::LRESULT CChildDialogBuilder::HandleNcHitTest(plat::WPARAM, plat::LPARAM, bool&) { return 0; }
