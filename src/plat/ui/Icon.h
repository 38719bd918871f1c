#pragma once

#include "plat/ui/Bitmap.h"

namespace plat {

// System icons, as LoadIcon(NULL, IDI_...) names them.
constexpr int IDI_HAND = 32513;
constexpr int IDI_QUESTION = 32514;
constexpr int IDI_EXCLAMATION = 32515;
constexpr int IDI_ASTERISK = 32516;
constexpr int IDI_ERROR = IDI_HAND;
constexpr int IDI_WARNING = IDI_EXCLAMATION;
constexpr int IDI_INFORMATION = IDI_ASTERISK;
// Ids from here on name system icons; below it they name the program's icon resources.
constexpr int kFirstSystemIconId = 0x7F00;

// The icon resource `id` (type "ICON"), or a system icon; shared for the life of the
// process like an icon handle, so it is never freed. nullptr when there is none.
[[nodiscard]] const Bitmap* LoadIcon(int id);

}  // namespace plat
