/*
 * When MORVANE_REFUSE_REGISTER names a file, logs that and gives the server a registration gate
 * tied to that file.
 */
#include "EngineTestHooks.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "EngineLog.h"
#include "EngineServer.h"

namespace Morvane {

void InstallTestHooks(CEngineServer& server, CEngineLog& log)
{
    const char* refuse = std::getenv("MORVANE_REFUSE_REGISTER");
    if (!refuse || !*refuse)
        return;
    log.Write(std::string("test build: one registration is refused while ") + refuse + " exists");
    server.SetRegistrationGate([file = std::string(refuse)] {
        std::error_code error;
        // True only for the one call that deletes the file; later calls, in any process, find it
        // gone and get false.
        return std::filesystem::remove(file, error);
    });
}

}  // namespace Morvane
