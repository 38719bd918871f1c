/*
 * Registers three bare dialog templates with the platform, each given only a window style and a
 * size.
 */
#include "skin/builder/DialogTemplates.h"

#include "plat/ui/Dialog.h"

namespace {

// Every other template field keeps its default value.
void Register(int id, std::uint32_t style, plat::Size size)
{
    plat::DialogTemplate bare;
    bare.style = style;
    bare.size = size;
    plat::RegisterDialogTemplate(id, bare);
}

}  // namespace

void RegisterSkinDialogTemplates()
{
    using namespace plat;
    Register(kTemplateMainWindow, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME, {640, 480});
    Register(kTemplateChildPage, WS_CHILD, {640, 480});
    Register(kTemplatePopup, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, {400, 300});
}
