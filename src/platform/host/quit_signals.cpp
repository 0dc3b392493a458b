#include "host/quit_signals.h"

#include <signal.h>

#include <atomic>

namespace lv::host {

namespace {

// Written by the signal handler, read by the main loop; lock-free so the handler stays async-signal-safe.
std::atomic<unsigned long> g_count{0};
static_assert(std::atomic<unsigned long>::is_always_lock_free);

unsigned long g_taken = 0;
bool g_installed = false;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_old[3];
struct sigaction g_oldFileSize;

extern "C" void OnQuitSignal(int) { g_count.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

void InstallQuitSignals() {
    if (g_installed) return;
    struct sigaction sa {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a sleep or wait in progress returns at once, so the quit is seen promptly.
    sa.sa_flags = 0;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &g_old[i]);
    // A file size limit (ulimit -f) makes a write fail with EFBIG instead of
    // ending the program: a recording is then closed as on a full disk, and a
    // protected saver is never ended by its output.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &g_oldFileSize);
    g_taken = g_count.load();
    g_installed = true;
}

void RestoreQuitSignals() {
    if (!g_installed) return;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &g_old[i], nullptr);
    sigaction(SIGXFSZ, &g_oldFileSize, nullptr);
    g_installed = false;
}

bool TakeQuitSignal() {
    const unsigned long now = g_count.load(std::memory_order_relaxed);
    if (now == g_taken) return false;
    g_taken = now;
    return true;
}

bool QuitSignalPending() { return g_count.load(std::memory_order_relaxed) != g_taken; }

}  // namespace lv::host
