#pragma once

// Private to the window layer: bitmaps as Qt sees them.

#include <QIcon>
#include <QImage>

#include "plat/ui/Bitmap.h"

namespace plat::detail {

// A copy of any image as a bitmap; a null bitmap when it is too large.
Bitmap ToBitmap(const QImage& image);
// The bitmap's bytes seen as a read-only image, without copying.
QImage ImageView(const Bitmap& bitmap);
// An icon for the window system; a null icon for a null bitmap.
QIcon ToQIcon(const Bitmap* bitmap);

}  // namespace plat::detail
