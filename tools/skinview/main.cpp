// talven-skinview: renders a dialog of a skin offscreen, with its controls, to a PNG, and
// lists a skin's dialogs, so that a skin's author can check a skin without building a package.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DialogPreview.h"
#include "SkinIndexList.h"
#include "SkinSource.h"
#include "diag/LogWriter.h"
#include "plat/sys/File.h"
#include "plat/ui/App.h"
#include "skin/resources/CResourceManager.h"

namespace {

constexpr std::string_view kUsage = R"(Usage:
  talven-skinview [--skin FOLDER|ZIP] [--password TEXT] --dialog ID [--tabs N] [--page ID]
                  [--title TEXT] -o OUT.png
  talven-skinview [--skin FOLDER|ZIP] [--password TEXT] --list
  talven-skinview --help

Renders a dialog of a skin offscreen, with its controls, to a PNG.

  --skin FOLDER|ZIP   the skin: a folder of descriptions and pictures (zipped in memory,
                      as the build zips skin/) or a zip archive; without it, the skin
                      built into this program
  --password TEXT     the password of the archive's encrypted entries (the pictures);
                      default: the password the build packs its skin with
  --dialog ID         the skin id of the dialog to render, as Skin.xml lists it
  --tabs N            add N sample pages as tabs of the dialog's tab strip (control
                      2001, else its first TabCtrl), laid out as the main window lays
                      out its pages: one page hides the strip; with more, the strip
                      shows above them and the window grows by its height
  --page ID           the skin id of those pages (default 104, the script page, whose
                      button groups are placed for its size as the program places them)
  --title TEXT        the caption text, as the program sets its window title
  -o, --output FILE   the PNG to write
  --list              list the dialogs of the skin's index (pages under their dialog)
                      and what is wrong with their descriptions
Problems the dialog builder meets (unknown elements, bad values, missing pictures) are
printed after the picture is written.
)";

// Sample pages are windows of their own: enough to fill any strip several times over.
constexpr int kMaxTabs = 64;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "talven-skinview: %s\n", message.c_str());
    return 1;
}

std::optional<int> ParseNumber(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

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
    if (!entry->problem.empty())
        return "skin id " + std::to_string(skinId) + ": " + entry->problem;
    return std::nullopt;
}

std::uintmax_t FileSize(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// The messages the log gained after its first `from` bytes (the builder's notes about the
// skin), each once, with how often it came when more than once.
std::string LogNotesSince(const std::string& path, std::uintmax_t from)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<std::pair<std::string, int>> notes;
    for (std::string line; std::getline(in, line);) {
        // Records are a blank line, a time stamp ending in "<ERROR>:", then the message.
        if (line.empty() || line.ends_with("<ERROR>:"))
            continue;
        auto seen = std::find_if(notes.begin(), notes.end(), [&](const auto& note) { return note.first == line; });
        if (seen != notes.end())
            ++seen->second;
        else
            notes.emplace_back(line, 1);
    }
    std::string text;
    for (const auto& [message, count] : notes)
        text += "  " + message + (count > 1 ? " (" + std::to_string(count) + " times)" : "") + "\n";
    return text;
}

plat::Status WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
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
    std::string password(SkinArchivePassword());
    std::string output;
    std::string title;
    std::optional<int> dialogId;
    int tabs = 0;
    int pageId = 104;
    bool list = false;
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
        if (i + 1 >= argc)
            return Fail(std::string(option) + " needs a value (see --help)");
        const std::string value = argv[++i];
        if (option == "--skin") {
            skinPath = value;
        } else if (option == "--password") {
            password = value;
        } else if (option == "-o" || option == "--output") {
            output = value;
        } else if (option == "--title") {
            title = value;
        } else if (option == "--dialog" || option == "--tabs" || option == "--page") {
            const auto number = ParseNumber(value);
            if (!number)
                return Fail(std::string(option) + " needs a number, not \"" + value + "\"");
            if (option == "--dialog")
                dialogId = *number;
            else if (option == "--tabs")
                tabs = *number;
            else
                pageId = *number;
        } else {
            return Fail("unknown option " + std::string(option) + " (see --help)");
        }
    }
    if (!list && !dialogId)
        return Fail("name a dialog with --dialog, or ask for --list (see --help)");
    if (!list && output.empty())
        return Fail("name the picture to write with -o (see --help)");
    if (tabs > kMaxTabs)
        return Fail("--tabs takes at most " + std::to_string(kMaxTabs));

    plat::InitWindowSystem(argc, argv);
    const auto skin = SkinSource::Open(skinPath, password);
    if (!skin)
        return Fail(skin.Error());
    const auto entries = ReadSkinIndex(*skin);
    if (!entries)
        return Fail(entries.Error());
    if (list) {
        const std::string text = FormatSkinIndex(*skin, *entries);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (auto problem = CheckListed(*entries, *dialogId))
        return Fail(*problem);
    if (tabs > 0) {
        if (auto problem = CheckListed(*entries, pageId))
            return Fail("the pages: " + *problem + " (choose their skin with --page)");
    }

    if (const auto unreadable = skin->UnreadableEntries(); !unreadable.empty())
        std::fprintf(stderr, "talven-skinview: %zu entries cannot be unpacked (wrong --password?), %s first\n",
                     unreadable.size(), unreadable.front().c_str());

    auto* log = dynamic_cast<Common::CWriterFile*>(Common::GetLogWriter());
    const std::uintmax_t logBefore = log ? FileSize(log->FilePath()) : 0;
    const auto picture = RenderDialog({*dialogId, tabs, pageId, title});
    if (!picture)
        return Fail(picture.Error());
    const auto png = picture->EncodePng();
    if (!png)
        return Fail(png.Error());
    if (auto written = WriteFile(output, *png); !written)
        return Fail(written.Error());
    std::printf("%s: dialog %d, %d x %d\n", output.c_str(), *dialogId, picture->Width(), picture->Height());
    if (log) {
        if (const std::string notes = LogNotesSince(log->FilePath(), logBefore); !notes.empty())
            std::fprintf(stderr, "talven-skinview: the dialog builder noted:\n%s", notes.c_str());
    }
    return 0;
}
