// talven-pack: builds a standalone talven executable that carries a macro package, and
// inspects existing ones.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "PackageBuilder.h"
#include "PackageListing.h"
#include "TalvenVersion.h"
#include "plat/sys/FileVersion.h"
#include "plat/sys/ProgramValues.h"

namespace fs = std::filesystem;

// Gives the program its four version numbers from TalvenVersion.h; --version prints them through
// plat::RunningFileVersion().
TALVEN_FILE_VERSION(TALVEN_VERSION_MAJOR, TALVEN_VERSION_MINOR, TALVEN_VERSION_PATCH, TALVEN_VERSION_TWEAK);

namespace {

// Printed as it stands by --help or -h, so its options should match those main parses.
constexpr std::string_view kUsage = R"(Usage:
  talven-pack --config FILE --macro FILE [--macro FILE ...]
              --plugins DIR|ZIP --window-files DIR|ZIP --runner DIR|ZIP
              [--system-libraries | --host HOST] [--force] -o OUT
  talven-pack --list FILE
  talven-pack --help | --version

Builds OUT: a copy of the talven program that carries your package. Users start OUT
like any program; it unpacks the package and runs your macros. OUT carries its runtime
too (the libraries, the loader, Qt's X11 plug-in and the fonts), so it starts on any
x86-64 Linux desktop with an X server, whatever is installed there.

  --config FILE        the package configuration (an INI file: [SetupFile] FileName,
                       [General] EndHotkey, EndHotkeyMod, HideScriptPage, HideSettingPage,
                       MainWndTitle, ShowFirstMacro, [Rename] uservar.ini, and a final
                       [Comment] section whose text is shown as the instructions)
  --macro FILE         a macro file; repeat for more, in the order of their pages
                       (a package without macros is packed, with a warning)
  --plugins DIR|ZIP    plug-ins, unpacked to <data folder>/Talven/plugin/
  --window-files DIR|ZIP
                       the window's extra files (background.bmp, uservar.ini, ...),
                       unpacked to the user's temporary folder
  --runner DIR|ZIP     the runner engine (Morvane.exe, an executable for this machine, and
                       its companions), unpacked to <data folder>/Talven/
                       Each archive is a folder, which is zipped, or a zip file, which is
                       checked and taken as it is.
  --system-libraries   write the small form, which uses the libraries installed on the
                       user's system (Qt 6, Nettle, protobuf, ...; the talven package
                       installs them): the plain talven host instead of
                       talven-standalone
  --host HOST          the host to copy: talven-standalone or talven (default: the one
                       beside talven-pack, in ../lib/talven/ from there, or on PATH)
  --force              replace OUT if it exists, and pack a runner archive even when
                       its Morvane.exe cannot be started
  -o, --output OUT     where to write the packed program
  --list FILE          print what a packed program carries and check that its package
                       reads whole (exit status 0 only then)
  --version            print talven-pack's version
)";

// The default host; --system-libraries switches to the one below. Either name also appears in the
// "not found" message.
constexpr const char* kStandaloneHost = "talven-standalone";
constexpr const char* kSystemLibrariesHost = "talven";

// Beside talven-pack (a build folder), where the package installs it, or on PATH.
std::string DefaultHost(const char* name)
{
    // Candidates in order: beside the running program, then ../lib/talven from there.
    // lexically_normal folds the ".." out of the path that is returned.
    const fs::path folder = fs::path(plat::RunningExecutablePath()).parent_path();
    // With an error_code, a missing or unreadable candidate counts as absent rather than throwing.
    std::error_code error;
    for (const fs::path& candidate : {folder / name, folder / "../lib/talven" / name}) {
        if (fs::is_regular_file(candidate, error))
            return candidate.lexically_normal().string();
    }
    // An unset PATH skips straight to the empty result.
    if (const char* path = std::getenv("PATH")) {
        std::string_view folders(path);
        // Splits PATH on ':'. "/usr/bin:/bin" tries /usr/bin/NAME, then /bin/NAME; an empty
        // segment, as in "a::b", yields just NAME, relative to the current folder.
        while (!folders.empty()) {
            const auto colon = folders.find(':');
            const fs::path candidate = fs::path(folders.substr(0, colon)) / name;
            if (fs::is_regular_file(candidate, error))
                return candidate.string();
            // With no colon left, the last segment has been tried and the loop ends.
            folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        }
    }
    // Empty means not found; main turns that into an error that points to --host.
    return {};
}

// Returns the exit status 1 so callers can write `return Fail(...)`.
int Fail(const std::string& message)
{
    std::cerr << "talven-pack: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    PackRequest request;
    // When set, the run only lists that file, and the build options are not checked.
    std::optional<std::string> listPath;
    bool systemLibraries = false;
    // Options are handled left to right: --help and --version end the run at once, and a later
    // single-valued option replaces an earlier one.
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (option == "--version") {
            std::cout << "talven-pack " << plat::RunningFileVersion() << "\n";
            return 0;
        }
        if (option == "--force") {
            request.force = true;
            continue;
        }
        if (option == "--system-libraries") {
            systemLibraries = true;
            continue;
        }
        // Every other option takes the next argument as its value, even one starting with "-":
        // "--config --force" makes "--force" the configuration file.
        if (i + 1 >= argc)
            return Fail(std::string(option) + " needs a value (see --help)");
        const std::string value = argv[++i];
        // --macro adds to the list, keeping the order given, which is the order of the pages.
        if (option == "--config")
            request.configuration = value;
        else if (option == "--macro")
            request.macros.push_back(value);
        else if (option == "--plugins")
            request.plugins = value;
        else if (option == "--window-files")
            request.windowFiles = value;
        else if (option == "--runner")
            request.runner = value;
        else if (option == "--host")
            request.host = value;
        else if (option == "-o" || option == "--output")
            request.output = value;
        else if (option == "--list")
            listPath = value;
        else
            return Fail("unknown option " + std::string(option) + " (see --help)");
    }

    // --list wins over any build options given with it; the exit status follows ListPackage's
    // Status.
    if (listPath) {
        if (auto listed = ListPackage(*listPath, std::cout); !listed)
            return Fail(listed.Error());
        return 0;
    }

    // References, not copies, of the fields, checked after parsing. --macro and --host are not
    // required: a package without macros is still built, and the host is found below.
    const struct {
        const std::string& value;
        const char* option;
    } required[] = {{request.configuration, "--config"}, {request.plugins, "--plugins"},
                    {request.windowFiles, "--window-files"}, {request.runner, "--runner"},
                    {request.output, "-o"}};
    for (const auto& item : required) {
        if (item.value.empty())
            return Fail(std::string("missing ") + item.option + " (see --help)");
    }
    // Both name the host, so they are refused together before any default lookup.
    if (systemLibraries && !request.host.empty())
        return Fail("--system-libraries and --host name the host twice; give one of them");
    // Chosen even when --host was given, but used only for the lookup and the message below.
    const char* hostName = systemLibraries ? kSystemLibrariesHost : kStandaloneHost;
    if (request.host.empty())
        request.host = DefaultHost(hostName);
    if (request.host.empty())
        return Fail(std::string("no ") + hostName + " found beside talven-pack, in ../lib/talven/ or on PATH; name one with --host");

    std::vector<std::string> notes;
    const plat::Status built = BuildPackage(request, notes);
    // Notes are printed as warnings even when the build failed, before its error.
    for (const std::string& note : notes)
        std::cerr << "talven-pack: warning: " << note << "\n";
    if (!built)
        return Fail(built.Error());
    // Success goes to stdout, while warnings and errors go to stderr.
    std::cout << "wrote " << request.output << "\n";
    return 0;
}
