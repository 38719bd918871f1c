// talven-skinview: shows a dialog of a skin, with its controls, on the desktop or renders it
// offscreen to a PNG, and lists a skin's dialogs, so that a skin's author can check a skin
// without building a package.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DialogPreview.h"
#include "SkinIndexList.h"
#include "SkinSource.h"
#include "plat/sys/File.h"
#include "plat/sys/Language.h"
#include "plat/ui/App.h"
#include "plat/ui/Window.h"
#include "skin/SkinReport.h"
#include "skin/resources/CResourceManager.h"

namespace {

// Written as it stands to standard output when --help or -h is met; options before it are still
// parsed first, so a bad one earlier fails instead.
constexpr std::string_view kUsage = R"(Usage:
  talven-skinview [--skin FOLDER|ZIP | FOLDER|ZIP] [--password TEXT] [--dialog ID]
                  [--tabs N] [--page ID] [--title TEXT] [--lang zh|en]
                  [--scale N] [-o OUT.png]
  talven-skinview [--skin FOLDER|ZIP] [--password TEXT] --list
  talven-skinview --help

Shows a dialog of a skin, with its controls, in a window on the desktop until you close
it (the skin's close button, the window manager's, or Esc); with -o, renders it offscreen
to a PNG instead, without a display.

  --skin FOLDER|ZIP   the skin: a folder of descriptions and pictures (zipped in memory,
                      as the build zips skin/) or a zip archive; without it, the skin
                      built into this program. A skin named without --skin is taken
                      the same way
  --password TEXT     the password of the archive's encrypted entries (the pictures);
                      default: the password the build packs its skin with
  --dialog ID         the skin id of the dialog, as Skin.xml lists it (default 102, the
                      main window)
  --tabs N            add N sample pages as tabs of the dialog's tab strip (control
                      2001, else its first TabCtrl), laid out as the main window lays
                      out its pages: one page hides the strip; with more, the strip
                      shows above them and the window grows by its height
  --page ID           the skin id of those pages (default 104, the script page, whose
                      button groups are placed for its size as the program places them)
  --title TEXT        the caption text, as the program sets its window title
  --lang zh|en        the language of the program's texts and of the skin's texts that
                      its Texts.<lang>.txt translates (default: as the locale variables
                      LC_ALL, LC_MESSAGES, LANG choose, as the program does)
  --scale N           draw at N device pixels per pixel, as on a screen of that ratio
                      (1 to 4; the same as QT_SCALE_FACTOR=N)
  -o, --output FILE   write the dialog as a PNG to FILE instead of showing it
  --list              list the dialogs of the skin's index (pages under their dialog)
                      and what is wrong with their descriptions
The mistakes the dialog builder meets (unknown attributes and elements, bad values,
missing pictures) go to standard error once the dialog shows, or after the picture is
written, one line each naming the file, the element and the attribute.
)";

// The main window, shown when no dialog is named.
constexpr int kMainWindowSkin = 102;

// Sample pages are windows of their own: enough to fill any strip several times over.
constexpr int kMaxTabs = 64;
// Screens go up to 4 device pixels per pixel; a larger picture is no preview any more.
constexpr int kMaxScale = 4;

// Every failure path of main returns through here: one line prefixed with the tool's name on
// standard error, and exit status 1.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "talven-skinview: %s\n", message.c_str());
    return 1;
}

// Accepts only a whole string of decimal digits that fits an int and is not negative: "12" gives
// 12, while "12px", "" and "-3" give nothing, because from_chars stops early, finds no digits, or
// yields a negative value.
std::optional<int> ParseNumber(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// Linear search for the first entry with that id; the pointer points into `entries`, so it is
// valid only while that vector lives unchanged, and nullptr means no entry matched.
const SkinIndexEntry* FindEntry(const std::vector<SkinIndexEntry>& entries, int skinId)
{
    for (const SkinIndexEntry& entry : entries) {
        if (entry.skinId == skinId)
            return &entry;
    }
    return nullptr;
}

// The dialog `skinId` must be listed with a description that reads.
std::optional<std::string> CheckListed(const std::vector<SkinIndexEntry>& entries, int skinId)
{
    const SkinIndexEntry* entry = FindEntry(entries, skinId);
    if (!entry)
        return "skin id " + std::to_string(skinId) + " is not in the index (Skin.xml); see --list";
    // An entry that is listed but whose description failed to read carries its reason in
    // `problem`; an empty problem means it reads.
    if (!entry->problem.empty())
        return "skin id " + std::to_string(skinId) + ": " + entry->problem;
    return std::nullopt;
}

// What the skin tells its author while the dialog is built (it goes to the log too), to be
// printed once the dialog shows.
class BuilderNotes {
public:
    // Routes every report of the skin code into notes_ for as long as this object lives.
    BuilderNotes()
    {
        // The lambda captures this, which is why copying is deleted below: a copy would leave the
        // listener writing into the original.
        skin::SetReportListener([this](const std::string& message) { notes_.push_back(message); });
    }
    // Detaches the listener so no report reaches a destroyed object.
    ~BuilderNotes() { skin::SetReportListener(nullptr); }
    BuilderNotes(const BuilderNotes&) = delete;
    BuilderNotes& operator=(const BuilderNotes&) = delete;

    void Print() const
    {
        // Prints nothing at all when the builder noted nothing.
        if (notes_.empty())
            return;
        // Builds the whole block first so it goes out in one fprintf, each note indented by two
        // spaces under the heading.
        std::string text;
        for (const std::string& message : notes_)
            text += "  " + message + "\n";
        std::fprintf(stderr, "talven-skinview: the dialog builder noted:\n%s", text.c_str());
    }

private:
    std::vector<std::string> notes_;
};

// Whether windows can be shown: a display, and a window system that draws on it.
bool HasDisplay()
{
    // An explicit QT_QPA_PLATFORM wins over the guess from the display variables, even when it
    // names a platform that cannot show windows.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string chosen = platform && *platform
                                   ? std::string(platform)
                                   : plat::ChooseWindowPlatform({nullptr, std::getenv("DISPLAY"),
                                                                 std::getenv("WAYLAND_DISPLAY"),
                                                                 std::getenv("XDG_SESSION_TYPE")});
    // offscreen and minimal are Qt platforms that draw nowhere visible; any other choice counts as
    // a display.
    return chosen != "offscreen" && chosen != "minimal";
}

plat::Status WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Creates the file with mode 0644, and both the write and the close are checked before the
    // file counts as written.
    auto file = plat::File::Create(path, 0644);
    if (!file)
        return plat::Status::Failure("cannot write " + path + ": " + file.Error());
    if (!file->WriteAll(bytes.data(), bytes.size()) || !file->Close())
        return plat::Status::Failure("cannot write " + path);
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    std::string skinPath;
    // Defaults to what SkinArchivePassword returns, so a skin packed that way opens without
    // --password.
    std::string password(SkinArchivePassword());
    std::string output;
    std::string title;
    int dialogId = kMainWindowSkin;
    int tabs = 0;
    int pageId = 104;
    std::optional<int> scale;
    bool list = false;
    // Options are taken left to right; a value option consumes the next argument whatever it looks
    // like, so --title -x sets the title to "-x".
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
            return 0;
        }
        if (option == "--list") {
            list = true;
            continue;
        }
        // A skin named alone, as a desktop opens a folder or an archive with the tool.
        const bool skinAlone = !option.starts_with("-");
        // A value option as the last argument has nothing to take.
        if (!skinAlone && i + 1 >= argc)
            return Fail(std::string(option) + " needs a value (see --help)");
        // ++i skips the consumed value so the loop does not read it as an option.
        const std::string value = skinAlone ? std::string(option) : argv[++i];
        if (skinAlone || option == "--skin") {
            // A second skin, whether named with --skin or alone, is refused rather than replacing
            // the first.
            if (!skinPath.empty())
                return Fail("one skin at a time: \"" + skinPath + "\" and \"" + value + "\"");
            skinPath = value;
        } else if (option == "--password") {
            password = value;
        } else if (option == "-o" || option == "--output") {
            output = value;
        } else if (option == "--title") {
            title = value;
        } else if (option == "--lang") {
            plat::res::Language language;
            if (!plat::res::ParseLanguageCode(value, language))
                return Fail("--lang takes zh or en, not \"" + value + "\"");
            // The language is pinned while the arguments are parsed, before the window system
            // starts and the skin opens.
            plat::res::PinLanguage(language);
        } else if (option == "--dialog" || option == "--tabs" || option == "--page" || option == "--scale") {
            const auto number = ParseNumber(value);
            if (!number)
                return Fail(std::string(option) + " needs a number, not \"" + value + "\"");
            // --page is the only one of the four left, so it takes the final else.
            if (option == "--dialog")
                dialogId = *number;
            else if (option == "--tabs")
                tabs = *number;
            else if (option == "--scale")
                scale = *number;
            else
                pageId = *number;
        } else {
            return Fail("unknown option " + std::string(option) + " (see --help)");
        }
    }
    // Checked after the loop so the order of options does not matter; --tabs 0 is allowed and adds
    // no pages.
    if (tabs > kMaxTabs)
        return Fail("--tabs takes at most " + std::to_string(kMaxTabs));
    // Without --scale Qt keeps its own factor; when given it must be 1 to 4, so --scale 5 fails.
    if (scale && (*scale < 1 || *scale > kMaxScale))
        return Fail("--scale takes 1 to " + std::to_string(kMaxScale));
    // Both --list and -o skip the window; only the shown mode needs a display, so a run without
    // one may still list or render.
    const bool show = !list && output.empty();
    if (show && !HasDisplay())
        return Fail("there is no display to show the dialog on: set DISPLAY, or write a picture with -o");

    // Qt reads the ratio when the window system starts.
    if (scale)
        ::setenv("QT_SCALE_FACTOR", std::to_string(*scale).c_str(), 1);
    // The window system starts after QT_SCALE_FACTOR is set and before the skin opens.
    plat::InitWindowSystem(argc, argv);
    const auto skin = SkinSource::Open(skinPath, password);
    if (!skin)
        return Fail(skin.Error());
    // The index is read in every mode; in list mode it is formatted and printed and nothing
    // further is built.
    const auto entries = ReadSkinIndex(*skin);
    if (!entries)
        return Fail(entries.Error());
    if (list) {
        const std::string text = FormatSkinIndex(*skin, *entries);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    // The dialog is checked against the index before any window exists, so an unknown id fails
    // with a pointer to --list.
    if (auto problem = CheckListed(*entries, dialogId))
        return Fail(*problem);
    // The page id is checked only when pages are asked for; without --tabs a bad --page is never
    // looked at.
    if (tabs > 0) {
        if (auto problem = CheckListed(*entries, pageId))
            return Fail("the pages: " + *problem + " (choose their skin with --page)");
    }

    // Unreadable entries only warn: the dialog is still built, and the first name is shown as an
    // example.
    if (const auto unreadable = skin->UnreadableEntries(); !unreadable.empty())
        std::fprintf(stderr, "talven-skinview: %zu entries cannot be unpacked (wrong --password?), %s first\n",
                     unreadable.size(), unreadable.front().c_str());

    // Created here, so only reports made from this point on, while the dialog is built, are
    // collected and printed.
    BuilderNotes notes;
    const PreviewRequest request{dialogId, tabs, pageId, title};
    if (show) {
        // The callback gets the shown window; it prints the size and flushes stdout so the line
        // appears while the window is still open, then prints the notes.
        const auto shown = ShowDialog(request, [&](plat::HWND window) {
            const plat::Rect place = plat::Window::FromHandle(window)->GetWindowRect();
            std::printf("dialog %d, %d x %d: close it to end\n", dialogId, place.Width(), place.Height());
            std::fflush(stdout);
            notes.Print();
        });
        return shown ? 0 : Fail(shown.Error());
    }
    // Offscreen: render, encode, write; each step's failure ends the run with its message, and
    // nothing is written if rendering or encoding fails.
    const auto picture = RenderDialog(request);
    if (!picture)
        return Fail(picture.Error());
    const auto png = picture->EncodePng();
    if (!png)
        return Fail(png.Error());
    if (auto written = WriteFile(output, *png); !written)
        return Fail(written.Error());
    // The summary goes to standard output and the builder notes follow on standard error, only
    // after the file is written.
    std::printf("%s: dialog %d, %d x %d\n", output.c_str(), dialogId, picture->Width(), picture->Height());
    notes.Print();
    return 0;
}
