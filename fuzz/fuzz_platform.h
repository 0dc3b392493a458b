// Brings the platform up once for a fuzz target: the offscreen backend with a
// small palette screen, a private Windows directory, and no pace for idle steps.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_entries.h"
#include "internal.h"

namespace lvfuzz {

inline void StartFuzzPlatform() {
    char windir[] = "/tmp/lumivar-fuzz-XXXXXX";
    if (mkdtemp(windir) != nullptr) setenv("LUMIVAR_WINDIR", windir, 1);
    lv::host::Settings s;
    s.backend = "offscreen";
    s.width = kScreenWidth;
    s.height = kScreenHeight;
    s.screenSet = true;
    s.ticksSet = true;
    s.timeSet = true;
    s.calendarTime = 1000;
    s.stepRate = 0;
    std::string error;
    if (!lv::platform::Startup(s, lv::host::CreateOffscreenBackend(s), &error)) {
        std::fprintf(stderr, "platform start-up failed: %s\n", error.c_str());
        std::abort();
    }
}

}  // namespace lvfuzz
