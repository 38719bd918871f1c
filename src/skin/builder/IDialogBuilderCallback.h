#pragma once

#include <memory>
#include <string_view>

class CControlUI;
class CIDialogBuilder;
class CChildDialogBuilder;

// Makes the control for an element of a dialog description, or nothing for a name it does
// not know.
class IDialogBuilderCallback {
public:
    virtual ~IDialogBuilderCallback() = default;
    virtual std::shared_ptr<CControlUI> CreateControl(std::string_view elementName,
                                                      const std::shared_ptr<CIDialogBuilder>& owner) = 0;
};

// Makes the page a dialog's skin index lists under it, or nothing for an id it does not know.
class IChildDialogBuilderCallback {
public:
    virtual ~IChildDialogBuilderCallback() = default;
    virtual std::shared_ptr<CChildDialogBuilder> CreateChildDialog(int skinId,
                                                                   const std::shared_ptr<CIDialogBuilder>& owner) = 0;
};
