#pragma once

#include <memory>

#include "plat/ui/Bitmap.h"
#include "plat/ui/LayeredWindow.h"
#include "plat/ui/Types.h"

// A click-through glow around a dialog: a layered window just behind its owner, grown by
// kSize on the left and top and kSize + 2 on the right and bottom. It follows the owner by
// watching the owner's messages, and goes with it.
class CShadowWindow {
public:
    static constexpr int kSize = 5;
    static constexpr std::uint8_t kConstantAlpha = 128;

    CShadowWindow();
    virtual ~CShadowWindow();
    CShadowWindow(const CShadowWindow&) = delete;
    CShadowWindow& operator=(const CShadowWindow&) = delete;

    bool Create(plat::HWND owner);
    // Places the glow behind the owner and draws it again when its size changed.
    void Update();

    plat::HWND GetSafeHwnd() const { return window_ ? window_->GetSafeHwnd() : 0; }
    const plat::Bitmap& GetPicture() const { return picture_; }

    // The glow for a shadow window of the given size: transparent white at the outer edge,
    // RGB(38,170,94) a twentieth of the way in, black at the centre, and nothing inside
    // the band of kSize pixels.
    static plat::Bitmap DrawGlow(int width, int height);

private:
    plat::LRESULT OnOwnerMessage(plat::UINT message, plat::WPARAM wParam);

    std::unique_ptr<plat::LayeredWindow> window_;
    plat::HWND owner_ = 0;
    plat::Bitmap picture_;
    plat::Size lastSize_;
    bool needsUpdate_ = true;
    // The owner's hook holds this weakly, so a shadow destroyed first is simply forgotten.
    std::shared_ptr<CShadowWindow*> self_;
};
