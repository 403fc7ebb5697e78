// A code package whose entry fails while it sets itself up: the failure leaves it as an
// exception.
#include <stdexcept>

#include "engine/codeload/CodePackageEntry.h"

extern "C" __attribute__((visibility("default"))) const VornCodePackageInfo* VornCodePackageMain(
    uint32_t) {
    throw std::runtime_error("ThrowingPackage could not set itself up");
}
