#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "skin/builder/IDialogBuilderCallback.h"

using ControlCreator = std::shared_ptr<CControlUI> (*)(std::weak_ptr<CIDialogBuilder> owner);

// The table from element name (matched ignoring case) to the control kind it creates. Each
// kind registers itself from its own file with TALVEN_REGISTER_CONTROL.
class ControlFactory : public IDialogBuilderCallback {
public:
    static ControlFactory& Instance();

    void Register(std::string_view elementName, ControlCreator creator);
    std::shared_ptr<CControlUI> CreateControl(std::string_view elementName,
                                              const std::shared_ptr<CIDialogBuilder>& owner) override;

private:
    ControlFactory() = default;
    // Keyed by the lowercase name.
    std::map<std::string, ControlCreator> kinds_;
};

struct ControlRegistration {
    ControlRegistration(std::string_view elementName, ControlCreator creator)
    {
        ControlFactory::Instance().Register(elementName, creator);
    }
};

// Registers `ControlClass` (constructed from its owner) under `elementName`.
#define TALVEN_REGISTER_CONTROL(elementName, ControlClass)                                                  \
    namespace {                                                                                             \
    const ControlRegistration kRegister##ControlClass{                                                      \
        elementName, [](std::weak_ptr<CIDialogBuilder> owner) -> std::shared_ptr<CControlUI> {              \
            return std::make_shared<ControlClass>(std::move(owner));                                        \
        }};                                                                                                 \
    }
