#pragma once

#include "skin/builder/IDialogBuilderCallback.h"

// The pages the main window's skin may list under it: the instructions page (skin id 103).
class CTalvenDlgChildCallback : public IChildDialogBuilderCallback {
public:
    std::shared_ptr<CChildDialogBuilder> CreateChildDialog(int skinId,
                                                           const std::shared_ptr<CIDialogBuilder>& owner) override;
};
