// A code package that needs a symbol no host has: it cannot be mapped.
#include "engine/codeload/CodePackageEntry.h"

extern "C" int VornSymbolNoHostHas();

namespace {
const VornCodePackageInfo kInfo{vorn::engine::codeload::kCodePackageEntryVersion, "Unbound 1"};
}

extern "C" __attribute__((visibility("default"))) const VornCodePackageInfo* VornCodePackageMain(
    uint32_t) {
    return VornSymbolNoHostHas() ? &kInfo : nullptr;
}
