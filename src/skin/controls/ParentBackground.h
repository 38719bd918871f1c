#pragma once

namespace plat {
class DC;
class Window;
}  // namespace plat

// Paints the parent window's background behind `control` into `dc`, which draws in the
// control's client coordinates: the parent (the dialog) paints itself at WM_ERASEBKGND with
// the origin moved to the control's place. This is what makes skin controls look
// transparent over the dialog's colours and pictures.
void PaintParentBackground(plat::Window& control, plat::DC& dc);
