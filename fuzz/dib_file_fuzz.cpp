// Fuzzes the bitmap file reader and everything that uses its packed DIB:
// palettes, painting on the screen and screen-format bitmaps.
#include "fuzz_platform.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lvfuzz::StartFuzzPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return lvfuzz::RunDibFileInput(data, size);
}
