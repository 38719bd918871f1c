#pragma once

#include <string>
#include <string_view>

#include "plat/ui/Dialog.h"

// The program's own message box for errors whose text starts with a numbered code
// ("#2003:..."): its template is computed from the text in dialog units, a question icon
// stands left of the text, and its one button opens the help page of the error code
// before it closes the dialog.
class CErrorMessageDlg : public plat::Dialog {
public:
    static constexpr int kIconItem = 1;
    static constexpr int kTextItem = 0xFFFF;

    CErrorMessageDlg(std::string message, plat::HWND parent);

    // Loads string `stringId`, formats it with the arguments (printf style), shows the
    // dialog modally and releases it.
    static void ShowError(plat::HWND parent, unsigned stringId, ...);

    // The template for `message`: n lines (line feeds + 1), the longest m columns wide
    // (a wide character counts two): W = max(200, m × 4.5 + icon width), H = 8 × max(n, 5) + 39.
    static plat::DialogTemplate BuildTemplate(const std::string& message, int iconWidth);
    // The help address of the message's error code (the four characters after the first):
    // prefix + code + suffix, every "&" of the suffix made "?".
    static std::string HelpAddress(std::string_view message, std::string_view prefix, std::string_view suffix);
    // Opens the address in the user's program for it, else with $BROWSER; an empty address
    // prefix (the build default) means there is no help site, and nothing is opened.
    static bool OpenHelpPage(const std::string& address, std::string_view prefix);

    // The caption and the button's label, in the string table.
    static constexpr unsigned kCaptionString = 127;
    static constexpr unsigned kButtonString = 128;
    static std::string_view Caption();
    static std::string_view ButtonLabel();
    // The help site (build settings).
    static std::string_view HelpPrefix();
    static std::string_view HelpSuffix();

    const std::string& GetMessage() const { return message_; }

protected:
    bool OnInitDialog() override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    std::string message_;
};
