#pragma once

#include <memory>
#include <string>

namespace plat {

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

struct FontSpec {
    std::string face;
    // A positive height is the cell height in pixels, a negative one the character height.
    int height = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
};

// A font made from a face, height, weight, italic and underline (a GDI logical font).
class Font {
public:
    explicit Font(FontSpec spec);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontSpec& Spec() const { return spec_; }

    struct Impl;
    const Impl& Internal() const { return *impl_; }

private:
    FontSpec spec_;
    std::unique_ptr<Impl> impl_;
};

// The default GUI font's description (face "Microsoft Sans Serif", character height 11).
FontSpec DefaultGuiFontSpec();
// The default GUI font itself, for windows and DCs without a selected font.
const Font& DefaultGuiFont();
// Logical pixels per inch of the screen, vertically.
int ScreenLogPixelsY();

}  // namespace plat
