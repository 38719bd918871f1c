/*
 * Builds the fonts of skin controls: each object keeps a font description and owns a platform font
 * made from it, which is made anew whenever the description is copied or assigned.
 */
#include "skin/controls/CFontData.h"

namespace {

// The screen's resolution is read once per process.
int ScreenResolution()
{
    // A function-local static, so the screen is asked once and later calls reuse the value.
    static const int logPixelsY = plat::ScreenLogPixelsY();
    return logPixelsY;
}

}  // namespace

int CFontData::ScaledDefaultHeight(int defaultHeight, int logPixelsY)
{
    if (logPixelsY == 96)
        return defaultHeight;
    // Truncates toward zero: a default height of 20 gives 16 at 120 dpi and 12 (from 12.8) at 144.
    if (logPixelsY == 120)
        return static_cast<int>(defaultHeight * 0.8);
    return static_cast<int>(defaultHeight * 0.64);
}

CFontData::CFontData()
{
    spec_ = plat::DefaultGuiFontSpec();
    spec_.face = "Microsoft Sans Serif";
    spec_.height = ScaledDefaultHeight(spec_.height, ScreenResolution());
    font_ = std::make_unique<plat::Font>(spec_);
}

CFontData::CFontData(std::string face, int height, bool bold, bool italic, bool underline)
{
    spec_ = plat::DefaultGuiFontSpec();
    spec_.face = std::move(face);
    spec_.height = height;
    spec_.weight = bold ? plat::FW_BOLD : plat::FW_NORMAL;
    spec_.italic = italic;
    spec_.underline = underline;
    font_ = std::make_unique<plat::Font>(spec_);
}

CFontData::CFontData(const CFontData& other) : spec_(other.spec_), font_(std::make_unique<plat::Font>(spec_)) {}

CFontData& CFontData::operator=(const CFontData& other)
{
    if (this != &other) {
        spec_ = other.spec_;
        font_ = std::make_unique<plat::Font>(spec_);
    }
    return *this;
}

CFontData::~CFontData() = default;
