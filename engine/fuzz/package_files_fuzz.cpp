// libFuzzer entry for the package manifest, version and cache info readers.
#include "engine/fuzz/PackageFilesHarness.h"
#include "engine/testing/FuzzCorpus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vorn::testing::FuzzVerdict(
        "package files", vorn::engine::assets::fuzz::RunPackageFilesHarness({data, size}));
}
