#pragma once

#include <memory>
#include <string>

#include "plat/ui/Font.h"

// A font description (face, height, weight, italic, underline) that owns the platform font
// made from it. Assigning one to another copies the description and makes the font anew.
class CFontData {
public:
    // The controls' font when a skin names none: the default GUI font's properties with the
    // face "Microsoft Sans Serif" and its height scaled for the screen's resolution.
    CFontData();
    CFontData(std::string face, int height, bool bold, bool italic, bool underline);
    CFontData(const CFontData& other);
    CFontData& operator=(const CFontData& other);
    ~CFontData();

    const std::string& Face() const { return spec_.face; }
    int Height() const { return spec_.height; }
    bool IsBold() const { return spec_.weight >= plat::FW_BOLD; }
    bool IsItalic() const { return spec_.italic; }
    bool IsUnderline() const { return spec_.underline; }
    const plat::FontSpec& Spec() const { return spec_; }
    const plat::Font* Get() const { return font_.get(); }

    // The default height for a screen of `logPixelsY` dots per inch: unchanged at 96,
    // four fifths at 120, and 0.64 at any other resolution.
    static int ScaledDefaultHeight(int defaultHeight, int logPixelsY);

private:
    plat::FontSpec spec_;
    std::unique_ptr<plat::Font> font_;
};
