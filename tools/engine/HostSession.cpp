#include "HostSession.h"

namespace Morvane {

CHostSession::CHostSession(Address address, Common::CMessageUnit& unit, CTranscript& transcript, CEngineLog& log,
                           const CUserVarStore& store, IDesktop* display, CHotkeyOwners& hotkeys,
                           ISetupWindows* windows)
    : address_(std::move(address)),
      hotkeys_(hotkeys.Holder()),
      link_(unit, transcript, log, address_.destination, address_.key),
      actions_(log, link_, display),
      table_(actions_, link_, store, log, *hotkeys_, windows)
{
}

CHostSession::~CHostSession()
{
    // The runs may be waiting for the host's confirmation: the link lets them go first.
    link_.Stop();
}

}  // namespace Morvane
