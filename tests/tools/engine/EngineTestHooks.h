#pragma once

namespace Morvane {

class CEngineLog;
class CEngineServer;

// The switches of the engine's test build (tests/bin/Morvane.exe), which the shipped engine
// does not have. Set in the environment, since the host's command line is fixed:
//   MORVANE_REFUSE_REGISTER=FILE  refuse one registration while FILE exists, and delete it
//                                 (so that exactly one engine of a retrying host refuses)
void InstallTestHooks(CEngineServer& server, CEngineLog& log);

}  // namespace Morvane
