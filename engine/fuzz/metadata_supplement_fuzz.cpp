// libFuzzer entry for the code loader's metadata supplement reader.
#include "engine/fuzz/MetadataSupplementHarness.h"
#include "engine/testing/FuzzCorpus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vorn::testing::FuzzVerdict(
        "metadata supplement",
        vorn::engine::codeload::fuzz::RunMetadataSupplementHarness({data, size}));
}
