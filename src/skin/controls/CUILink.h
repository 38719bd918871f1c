#pragma once

#include <string>

#include "skin/controls/CUILabel.h"

// A label that opens an address or file with the user's program when it is clicked
// (element `Link`), under the hand cursor. It notifies nobody.
class CUILink : public CUILabel {
public:
    explicit CUILink(std::weak_ptr<CIDialogBuilder> owner);

    skin::Note SetAttribute(std::string_view name, std::string_view value) override;
    // Opens the link's address; nothing when it has none.
    void OnClicked() override;

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    skin::Note SetUrlValue(std::string_view value)
    {
        url_ = value;
        return {};
    }

    std::string url_;
};
