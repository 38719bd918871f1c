#pragma once

namespace Morvane {

// Morvane.exe --record FILE [--stop-key KEY]: records what the user does on the display
// until KEY (F12 when not given) and writes it to FILE as a macro. The exit status: 0 when
// written, 2 for a wrong command line, 6 when it could not record or write.
int RunRecordCommand(int argc, char** argv);

}  // namespace Morvane
