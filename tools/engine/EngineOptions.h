/*
 * Holds the text printed for --help and the options one run of the engine takes from its command
 * line. EngineOptions::Parse fills the struct from argv and the MORVANE_TRANSCRIPT variable.
 * InstanceName combines the file name of argv[0] with the host id into the name the usage text
 * gives for the instance lock and the ready event.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plat/sys/Result.h"

namespace Morvane {

// What --help prints.
inline constexpr std::string_view kEngineUsage = R"(Usage:
  Morvane.exe --host_id N --verify_key KEY [--product PATH] [--transcript FILE]
  Morvane.exe --check FILE...
  Morvane.exe --record FILE [--stop-key KEY]
  Morvane.exe --help | --version

The reference runner engine of Talven. A Talven program unpacks it into
$XDG_DATA_HOME/Talven/ and starts it; the engine runs the program's macros, owns their
global hotkeys and draws each macro's settings into the program's pages. One engine
serves every Talven program of the user that registers with it, and ends once the
program that started it has let go of its verify key and no registered program is left.

  --host_id N          the host id, a positive number; with the program's file name it
                       names the instance lock and the ready event
  --verify_key KEY     the lock that the starting program holds while it runs
  --product PATH       the starting program (accepted; the engine does not use it)
  --transcript FILE    write one JSON line per message received and sent
  --version            print the version this file carries
  --check FILE...      check macros (plain or encoded) without running them: prints
                       each mistake as FILE: line N: what, and ends with status 1 when
                       any macro has one
  --record FILE        record keys, clicks and the wheel on the display into FILE as a
                       macro, until KEY (F12 unless --stop-key names another) is pressed

Environment:
  MORVANE_TRANSCRIPT=FILE
                       as --transcript, since a program starts the engine with a fixed
                       command line
  DISPLAY              the X display where hotkeys are grabbed and settings windows are
                       drawn; without one, hotkeys are only recorded and keys, clicks and
                       beeps are written to the log
  TMPDIR               the temporary folder, which holds the log
                       VornLog/Morvane-YYYYMMDD.log (also written to standard error);
                       used when it is a private folder of the user's, else
                       /tmp/talven-<uid>/
  XDG_DATA_HOME        the saved user variables: $XDG_DATA_HOME/Talven/MorvaneVars.ini
                       (default ~/.local/share/)
  XDG_RUNTIME_DIR      the locks: $XDG_RUNTIME_DIR/talven/ (else /tmp/talven-<uid>/run/)

Exit status:
  0  no program is left (--check: no macro has a mistake)
  1  --check found a mistake
  2  the command line is wrong
  3  another engine runs under the same instance lock
  5  nobody holds the verify key
  6  the engine cannot start (the log says why)
)";

// The engine's command line: "--host_id 9 --verify_key KEY --product PATH", and for
// tests and users who want to watch the conversation "--transcript FILE". Since the host's
// command line is fixed, MORVANE_TRANSCRIPT=FILE in the environment stands in for it.
struct EngineOptions {
    std::string programName;  // argv[0]: names the instance lock and the ready event
    // Zero means unset; Parse accepts only a positive value that fits in 32 bits.
    std::uint32_t hostId = 0;
    // Never empty once Parse succeeds.
    std::string verifyKey;
    // Stored as given by --product.
    std::string product;
    // Empty unless MORVANE_TRANSCRIPT or --transcript named a file; the command line wins when
    // both do.
    std::string transcript;

    // "Morvane.exe.version=1.hostid=9": the file name of argv[0] and the host id.
    std::string InstanceName() const;

    // Fails with a message when an option lacks its value or is unknown, when --host_id is not a
    // positive number, or when --host_id or --verify_key is missing. argv[0] defaults to
    // "Morvane.exe" when argc is 0.
    static plat::Result<EngineOptions> Parse(int argc, const char* const* argv);
};

}  // namespace Morvane
