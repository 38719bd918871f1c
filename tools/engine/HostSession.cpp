#include "HostSession.h"

#include "DesktopShare.h"

namespace Morvane {

CHostSession::CHostSession(Address address, Common::CMessageUnit& unit, CTranscript& transcript, CEngineLog& log,
                           const CUserVarStore& store, CDesktopShare* desktop, ISetupWindows* windows)
    : address_(std::move(address)),
      desktop_(desktop ? desktop->View() : nullptr),
      link_(unit, transcript, log, address_.destination, address_.key),
      actions_(log, link_, desktop_.get()),
      table_(actions_, link_, store, log, desktop_.get(), windows)
{
}

CHostSession::~CHostSession()
{
    // The runs may be waiting for the host's confirmation: the link lets them go first.
    link_.Stop();
}

}  // namespace Morvane
