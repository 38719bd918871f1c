#pragma once

namespace plat {

// A desktop program asked to end (log-out, Ctrl+C, kill: SIGTERM, SIGINT, SIGHUP) closes as
// if the user had closed it. The signal only records the request; the message loop and
// the long waits of start-up look at it and wind down.

// Installs the handlers once; a request that came before is kept.
void CatchQuitSignals();
// True once a quit signal arrived.
bool QuitRequested() noexcept;
// Readable from the first request on (a pipe that the handler writes into); -1 before
// CatchQuitSignals. For event loops that wait on descriptors.
int QuitRequestDescriptor() noexcept;

}  // namespace plat
