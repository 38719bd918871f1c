#include "skin/builder/DialogTemplates.h"

#include "plat/ui/Dialog.h"

void RegisterSkinDialogTemplates()
{
    using namespace plat;
    RegisterDialogTemplate(kTemplateMainWindow,
                           {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME, 0, {640, 480}, ""});
    RegisterDialogTemplate(kTemplateChildPage, {WS_CHILD, 0, {640, 480}, ""});
    RegisterDialogTemplate(kTemplatePopup, {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, {400, 300}, ""});
}
