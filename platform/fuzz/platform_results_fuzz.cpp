// libFuzzer entry for the platform results.
#include "engine/testing/FuzzCorpus.h"
#include "platform/fuzz/PlatformResultsHarness.h"

// Runs each libFuzzer input through the platform-result harness and turns its fault text, empty
// when all checks held, into a verdict.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vorn::testing::FuzzVerdict(
        "platform results", vorn::platform::fuzz::RunPlatformResultsHarness({data, size}));
}
