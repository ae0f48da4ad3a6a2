#pragma once

// The end of a session (SIGTERM, SIGHUP) and an interrupt from the terminal
// (SIGINT) end the application through its normal quit, as the last window
// closing would: the event loop returns, and what waits for the quit (the
// preference store's pending writes) is done first.

#include "orbelin_platform_export.h"

namespace orbelin::platform {

// Installs the handlers once; later calls do nothing. Needs the
// application object; call it on the thread that runs its event loop.
// A second signal while the quit is under way ends the process at once,
// as if no handler were there.
ORBELIN_PLATFORM_EXPORT void quitOnTerminationSignals();

} // namespace orbelin::platform
