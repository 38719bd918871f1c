#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plat/ui/Bitmap.h"
#include "plat/ui/Window.h"
#include "skin/SkinTestDialog.h"

namespace test {

// The plain background of the dialogs the control tests open: the parent-background step
// shows it behind every control.
constexpr std::uint32_t kDialogBackground = 0x204060;
constexpr char kDialogBackgroundAttribute[] = "32,64,96";

// A dialog of the given size with a plain background and no caption band, holding
// `controls` (the content of the root container).
inline std::shared_ptr<SkinDialog> OpenControls(const std::string& controls, const SkinPictures& pictures = {},
                                                const std::string& size = "400,300")
{
    UseDialogSkin("<Dialog Size=\"" + size + "\" BackGroundColor=\"" + kDialogBackgroundAttribute +
                      "\" TitleColor=\"0,0,0\"><Container>" + controls + "</Container></Dialog>",
                  pictures);
    return OpenDialog();
}

// What the dialog's notify callback was told: (code, control id) in order.
using Notifications = std::vector<std::pair<int, int>>;

inline std::shared_ptr<Notifications> RecordNotifications(SkinDialog& dialog)
{
    auto seen = std::make_shared<Notifications>();
    dialog.SetNotifyCallback(
        [seen](plat::UINT, int code, int id, std::shared_ptr<CControlUI>, plat::LPARAM) {
            seen->emplace_back(code, id);
            return 1;
        },
        0);
    return seen;
}

// A PNG strip of `colors.size()` opaque frames, each `frameWidth` × `height` of one colour
// (0xRRGGBB).
inline std::vector<std::uint8_t> StripPng(int frameWidth, int height, const std::vector<std::uint32_t>& colors)
{
    plat::Bitmap strip(frameWidth * static_cast<int>(colors.size()), height);
    for (int x = 0; x < strip.Width(); ++x) {
        for (int y = 0; y < height; ++y)
            strip.SetPixel(x, y, 0xFF000000u | colors[static_cast<std::size_t>(x / frameWidth)]);
    }
    auto png = strip.EncodePng();
    return png ? *png : std::vector<std::uint8_t>{};
}

inline plat::Window* WindowOf(SkinDialog& dialog, int controlId)
{
    return plat::Window::FromHandle(dialog.FindControlWindow(controlId));
}

// Whether any pixel of `rect` in the picture has the colour (0xRRGGBB).
inline bool AnyPixel(const plat::Bitmap& picture, const plat::Rect& rect, std::uint32_t rgb)
{
    for (int y = std::max(0, rect.top); y < std::min(picture.Height(), rect.bottom); ++y) {
        for (int x = std::max(0, rect.left); x < std::min(picture.Width(), rect.right); ++x) {
            if (Rgb(picture, x, y) == rgb)
                return true;
        }
    }
    return false;
}

}  // namespace test
