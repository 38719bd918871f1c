#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/ui/Messages.h"
#include "plat/ui/Types.h"

namespace plat {

class Font;

// The control classes a dialog template names; the predefined ones carry their Win32 atom.
enum class DialogItemClass : std::uint16_t {
    Button = 0x0080,
    Edit = 0x0081,
    Static = 0x0082,
    ComboBox = 0x0085,
    ListView = 0x1001,  // "SysListView32"
    Slider = 0x1002,    // "msctls_trackbar32"
};

enum class TemplateUnits { Pixels, DialogUnits };

// One control of a template (a DLGITEMTEMPLATE); WS_CHILD is implied.
struct DialogItemTemplate {
    DialogItemClass windowClass = DialogItemClass::Static;
    std::uint32_t style = WS_VISIBLE;
    std::uint32_t exStyle = 0;
    int id = 0;
    Rect rect{};  // in the template's units
    std::string text{};
    int icon = 0;  // an SS_ICON static's icon (a LoadIcon id: resource or system icon), 0 for none
};

// What a dialog template gives its window (a DLGTEMPLATE): its styles, caption, client
// size and controls. Templates registered for the skin are in pixels and carry no controls
// (the skin builds them); a template built in memory is usually in dialog units.
struct DialogTemplate {
    std::uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    std::uint32_t exStyle = 0;
    Size size{300, 200};  // the client area, in `units`
    std::string caption{};
    TemplateUnits units = TemplateUnits::Pixels;
    // The dialog font (DS_SETFONT); an empty face or a size of 0 gives the dialog font
    // "MS Shell Dlg" 8 pt, which is mapped, like "Microsoft Sans Serif", to an installed
    // sans-serif face (DejaVu Sans on Debian): 11 pixels high at 96 dpi.
    std::string fontFace{};
    int fontPointSize = 0;
    std::vector<DialogItemTemplate> items{};
};

void RegisterDialogTemplate(int id, DialogTemplate dialogTemplate);
// The registered template, or the default pop-up template.
DialogTemplate FindDialogTemplate(int id);

// Dialog base units of a font, as the dialog manager computes them: cx the average width
// of the 52 Latin letters, rounded ((width / 26 + 1) / 2), cy the font's line height.
Size DialogBaseUnits(const Font& font);
// Dialog units to pixels with those base units: x × cx / 4 and y × cy / 8, each edge
// rounded as MulDiv rounds (MapDialogRect).
Rect MapDialogRect(const Rect& dialogUnits, Size baseUnits);
// MulDiv: a × b / c rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

}  // namespace plat
