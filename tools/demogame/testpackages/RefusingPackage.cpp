// A code package built for another host: its entry refuses.
#include "engine/codeload/CodePackageEntry.h"

extern "C" __attribute__((visibility("default"))) const VornCodePackageInfo* VornCodePackageMain(
    uint32_t) {
    return nullptr;
}
