#pragma once

#include "plat/ui/App.h"

// The application: fixes the program's own place, loads the skin from the program's
// resources and runs the main window modally; the process ends when it closes.
class CTalvenApp : public plat::App {
public:
    // The process's exit status.
    enum ExitStatus : int {
        kExitClosed = 0,            // the user closed the window
        kExitCannotStart = 1,       // no program folder, no skin
        kExitEngineNotStarted = 2,  // the engine could not be started (the user was told)
        kExitEngineEnded = 3,       // the engine ended while the program ran
    };

protected:
    bool InitInstance() override;
    int ExitInstance() override;

private:
    int exitStatus_ = kExitCannotStart;
};
