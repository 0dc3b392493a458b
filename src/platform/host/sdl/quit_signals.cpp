#include "host/sdl/quit_signals.h"

#include <atomic>

namespace lv::host::sdl {

namespace {

// Written by the signal handler, read by the main loop; lock-free so the handler stays async-signal-safe.
std::atomic<unsigned long> g_quitSignals{0};
static_assert(std::atomic<unsigned long>::is_always_lock_free);

extern "C" void OnQuitSignal(int) { g_quitSignals.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

void QuitSignals::Install() {
    if (installed_) return;
    struct sigaction sa {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a sleep or wait in progress returns at once, so the quit is seen promptly.
    sa.sa_flags = 0;
    sigaction(SIGTERM, &sa, &oldTerm_);
    sigaction(SIGINT, &sa, &oldInt_);
    taken_ = g_quitSignals.load();
    installed_ = true;
}

void QuitSignals::Restore() {
    if (!installed_) return;
    sigaction(SIGTERM, &oldTerm_, nullptr);
    sigaction(SIGINT, &oldInt_, nullptr);
    installed_ = false;
}

bool QuitSignals::Take() {
    unsigned long now = g_quitSignals.load(std::memory_order_relaxed);
    if (now == taken_) return false;
    taken_ = now;
    return true;
}

}  // namespace lv::host::sdl
