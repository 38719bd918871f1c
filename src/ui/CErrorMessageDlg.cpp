/*
 * Shows an error text in a dialog whose template is computed from the text, and makes its one
 * button a jump to the help page of the error code. ShowError formats a string-table text and runs
 * the dialog modally. BuildTemplate sizes the dialog from the line count and the widest line. On
 * OK, WindowProc builds the help address from the message and opens it with the shell, falling
 * back to the $BROWSER list, before closing.
 */
#include "ui/CErrorMessageDlg.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "plat/sys/Process.h"
#include "plat/sys/Resources.h"
#include "plat/ui/Icon.h"
#include "plat/ui/Shell.h"
#include "plat/ui/SystemMetrics.h"

namespace {

// Columns of a line: a wide (non-ASCII) character takes two, as in the code page the
// dialog was laid out for.
int Columns(std::string_view line)
{
    int columns = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        // Lead bytes of a multi-byte sequence count two and continuation bytes (10xxxxxx) count
        // none, so each encoded character is counted once: "aé" gives 1 + 2 = 3.
        if (c < 0x80)
            columns += 1;
        else if ((c & 0xC0) == 0xC0)
            columns += 2;
    }
    return columns;
}

// Starts `$BROWSER` (a list separated by ":", "%s" standing for the address) with the address.
bool OpenWithBrowserVariable(const std::string& address)
{
    const char* browsers = std::getenv("BROWSER");
    if (!browsers || !*browsers)
        return false;
    std::string_view list = browsers;
    // Entries are tried in order until one starts: with "view:show -n %s", view runs first with
    // the address appended, then show with "-n" and the address. Empty entries are skipped.
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        std::string command(list.substr(0, colon));
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        if (command.empty())
            continue;
        std::vector<std::string> arguments;
        std::string program;
        for (std::string_view rest = command; !rest.empty();) {
            const std::size_t blank = rest.find(' ');
            std::string word(rest.substr(0, blank));
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
            if (word.empty())
                continue;
            // Only the first "%s" in a word is replaced.
            if (const std::size_t at = word.find("%s"); at != std::string::npos)
                word.replace(at, 2, address);
            if (program.empty())
                program = word;
            else
                arguments.push_back(word);
        }
        // An entry without "%s" gets the address as its last argument.
        if (command.find("%s") == std::string::npos)
            arguments.push_back(address);
        if (!program.empty() && plat::Process::Spawn(program, arguments))
            return true;
    }
    return false;
}

}  // namespace

CErrorMessageDlg::CErrorMessageDlg(std::string message, plat::HWND parent)
    : plat::Dialog(BuildTemplate(message, plat::GetSystemMetrics(plat::SM_CXICON)), parent),
      message_(std::move(message))
{
}

std::string_view CErrorMessageDlg::Caption() { return plat::res::LoadString(kCaptionString); }
std::string_view CErrorMessageDlg::ButtonLabel() { return plat::res::LoadString(kButtonString); }
std::string_view CErrorMessageDlg::HelpPrefix() { return TALVEN_ERROR_HELP_PREFIX; }
std::string_view CErrorMessageDlg::HelpSuffix() { return TALVEN_ERROR_HELP_SUFFIX; }

void CErrorMessageDlg::ShowError(plat::HWND parent, unsigned stringId, ...)
{
    const std::string& format = plat::res::LoadString(stringId);
    va_list arguments;
    va_start(arguments, stringId);
    va_list copy;
    va_copy(copy, arguments);
    // The first pass measures the text on a copy, since vsnprintf consumes the list it is given; a
    // negative result, from a format error, gives an empty message.
    const int length = std::vsnprintf(nullptr, 0, format.c_str(), copy);
    va_end(copy);
    // The extra byte holds the terminator that vsnprintf writes; the resize below drops it.
    std::string message(static_cast<std::size_t>(std::max(0, length)) + 1, '\0');
    std::vsnprintf(message.data(), message.size(), format.c_str(), arguments);
    va_end(arguments);
    message.resize(static_cast<std::size_t>(std::max(0, length)));
    auto dialog = std::make_unique<CErrorMessageDlg>(std::move(message), parent);
    dialog->DoModal();
}

plat::DialogTemplate CErrorMessageDlg::BuildTemplate(const std::string& message, int iconWidth)
{
    int lines = 1;
    int widest = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = message.find('\n', start);
        // On the last line end is npos, and substr then takes the rest of the text.
        widest = std::max(widest, Columns(std::string_view(message).substr(start, end - start)));
        if (end == std::string::npos)
            break;
        ++lines;
        start = end + 1;
    }
    // Example with a 32-wide icon: "ab\ncdef" has 2 lines and is widest at 4, so the text is 8 × 5
    // = 40 high and the width is max(200, 18 + 32) = 200.
    const int textHeight = 8 * std::max(lines, 5);
    const int width = std::max(200, static_cast<int>(widest * 4.5 + iconWidth));

    plat::DialogTemplate t;
    t.style = plat::WS_POPUP | plat::WS_CAPTION | plat::WS_SYSMENU | plat::DS_MODALFRAME;
    t.units = plat::TemplateUnits::DialogUnits;
    t.size = {width, textHeight + 39};
    t.caption = std::string(Caption());
    t.items.push_back({plat::DialogItemClass::Static, plat::WS_VISIBLE | plat::SS_ICON, 0, kIconItem,
                       {7, 7, 7, 7}, "", 0});
    t.items.push_back({plat::DialogItemClass::Static, plat::WS_VISIBLE | plat::SS_LEFT, 0, kTextItem,
                       {7 + iconWidth, 7, width - 7, 7 + textHeight}, message, 0});
    // The 80-wide button is centred in the width less the right margin: (200 - 87) / 2 = 56.
    const int buttonLeft = (width - 7 - 80) / 2;
    t.items.push_back({plat::DialogItemClass::Button, plat::WS_VISIBLE | plat::WS_TABSTOP | plat::BS_DEFPUSHBUTTON, 0,
                       plat::IDOK, {buttonLeft, 12 + textHeight, buttonLeft + 80, 12 + textHeight + 15},
                       std::string(ButtonLabel()), 0});
    return t;
}

std::string CErrorMessageDlg::HelpAddress(std::string_view message, std::string_view prefix, std::string_view suffix)
{
    std::string address(prefix);
    // For "#2003: ..." the code is "2003"; a message of one character or none adds no code.
    if (message.size() > 1)
        address += message.substr(1, 4);
    std::string tail(suffix);
    // With prefix "P" and suffix "&x=1", the message "#2003:" gives "P2003?x=1".
    std::replace(tail.begin(), tail.end(), '&', '?');
    return address + tail;
}

bool CErrorMessageDlg::OpenHelpPage(const std::string& address, std::string_view prefix)
{
    if (prefix.empty())
        return false;
    return plat::ShellOpen(address) || OpenWithBrowserVariable(address);
}

bool CErrorMessageDlg::OnInitDialog()
{
    // The icon is put into the static item before the base handler runs; if the load fails, the
    // item stays empty.
    if (const plat::Bitmap* icon = plat::LoadIcon(plat::IDI_QUESTION))
        plat::SendMessage(GetDlgItem(kIconItem), plat::STM_SETICON, reinterpret_cast<plat::WPARAM>(icon), 0);
    return plat::Dialog::OnInitDialog();
}

plat::LRESULT CErrorMessageDlg::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    if (message == plat::WM_COMMAND && plat::LOWORD(wParam) == plat::IDOK) {
        // The dialog closes whether or not the help page opened.
        OpenHelpPage(HelpAddress(message_, HelpPrefix(), HelpSuffix()), HelpPrefix());
        EndDialog(plat::IDOK);
        return 0;
    }
    return plat::Dialog::WindowProc(message, wParam, lParam);
}
