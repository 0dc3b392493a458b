// Brings the platform up once for a fuzz target: the offscreen backend with a
// small palette screen, a private Windows directory, and no pace for idle steps.
#pragma once

#include <cstdint>

#include "fuzz_entries.h"
#include "support/lvtest.h"

namespace lvfuzz {

inline void StartFuzzPlatform() { lvtest::StartPlatform({kScreenWidth, kScreenHeight, false, 0, 1000, "", UINT32_MAX}); }

}  // namespace lvfuzz
