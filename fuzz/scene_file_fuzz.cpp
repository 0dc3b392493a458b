// Fuzzes the scene file loader: the scene record and the bitmap behind it.
#include "fuzz_platform.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lvfuzz::StartFuzzPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return lvfuzz::RunSceneFileInput(data, size);
}
