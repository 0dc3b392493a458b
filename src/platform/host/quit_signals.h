// SIGTERM, SIGINT and SIGHUP turned into a request to end: the handler only
// counts the signal, and each backend reports it as a Quit event the next time
// the program looks for input, so the run ends through the ordinary shutdown
// (host restored, snapshot and tones written). Installed once for the process,
// before the display opens, so that a signal in the first moments is not lost.
// SIGXFSZ is ignored as long as they are installed, so that going past a file
// size limit is a write error that the program handles.
#pragma once

namespace lv::host {

// Installs the handlers (and ignores SIGXFSZ); safe to call more than once.
void InstallQuitSignals();
// Puts back the handlers that were there before; safe to call more than once.
void RestoreQuitSignals();
// True when a signal arrived since the last call (and the handlers are installed).
bool TakeQuitSignal();
// True when a signal arrived and has not been taken yet; does not take it.
bool QuitSignalPending();

}  // namespace lv::host
