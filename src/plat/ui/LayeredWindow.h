#pragma once

#include "plat/ui/Bitmap.h"
#include "plat/ui/Window.h"

namespace plat {

// A layered top-level window (per-pixel alpha, click-through, never activated) that shows
// one picture, as UpdateLayeredWindow does; used for drop shadows.
class LayeredWindow : public Window {
public:
    bool Create(HWND owner);
    // Shows `picture` at `screenPos`, blended with its own alpha and `constantAlpha`.
    void Update(const Bitmap& picture, Point screenPos, std::uint8_t constantAlpha);

protected:
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Bitmap picture_;
    std::uint8_t alpha_ = 255;
};

}  // namespace plat
