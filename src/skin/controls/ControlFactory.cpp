/*
 * Keeps the process-wide map from lowercased element names to creator functions; lookups lowercase
 * the name too, so case never matters.
 */
#include "skin/controls/ControlFactory.h"

#include "plat/sys/Text.h"
#include "skin/controls/CControlUI.h"

namespace {

std::string Lowercase(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        c = plat::AsciiLower(c);
    return lower;
}

}  // namespace

ControlFactory& ControlFactory::Instance()
{
    static ControlFactory factory;
    return factory;
}

void ControlFactory::Register(std::string_view elementName, ControlCreator creator)
{
    // A second registration of the same name replaces the first.
    kinds_[Lowercase(elementName)] = creator;
}

std::shared_ptr<CControlUI> ControlFactory::CreateControl(std::string_view elementName,
                                                          const std::shared_ptr<CIDialogBuilder>& owner)
{
    const auto it = kinds_.find(Lowercase(elementName));
    // An unknown element name returns null and leaves the caller to deal with it.
    if (it == kinds_.end())
        return nullptr;
    return it->second(owner);
}
