// SIGTERM and SIGINT turned into a request to end: the handler only counts the
// signal, and the backend reports it as a Quit event from its event loop.
#pragma once

#include <signal.h>

namespace lv::host::sdl {

class QuitSignals {
public:
    QuitSignals() = default;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;
    ~QuitSignals() { Restore(); }

    // Installs the handlers for SIGTERM and SIGINT.
    void Install();
    // Puts back the handlers that were there before; safe to call more than once.
    void Restore();
    // True when a signal arrived since the last call.
    bool Take();

private:
    bool installed_ = false;
    struct sigaction oldTerm_ {};
    struct sigaction oldInt_ {};
    unsigned long taken_ = 0;
};

}  // namespace lv::host::sdl
