// Time and the tone, both served by the host backend.
#include "internal.h"

using namespace lv::platform;

DWORD GetTickCount(void) { return P().host ? P().host->Ticks() : 0; }

void StartTone(UINT hz) {
    if (hz < 19 || !P().host) return;
    P().host->StartTone(hz);
}

void StopTone(void) {
    if (P().host) P().host->StopTone();
}

LONG GetCalendarTime(void) { return P().host ? static_cast<LONG>(P().host->CalendarSeconds()) : 0; }
