// Fuzzes what lumivar-scene reads from a picture: its kind, its header, and the
// picture itself through libvips or the BMP decoder, scaled and reduced.
#include "fuzz_platform.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lvfuzz::StartFuzzPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return lvfuzz::RunPictureInput(data, size);
}
