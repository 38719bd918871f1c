/*
 * Holds the Qt font behind Font, and maps a null Font pointer to the default GUI font.
 */
#pragma once

#include <QFont>

#include "plat/ui/Font.h"

namespace plat {

struct Font::Impl {
    QFont font;
};

inline const QFont& QtFont(const Font* font) {
    return (font ? *font : DefaultGuiFont()).Internal().font;
}

}  // namespace plat
