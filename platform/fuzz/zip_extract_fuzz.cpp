// libFuzzer entry for zip extraction.
#include "engine/testing/FuzzCorpus.h"
#include "platform/fuzz/ZipExtractHarness.h"

// Runs each libFuzzer input as archive bytes through the extraction harness and turns its fault
// text, empty on success, into a verdict.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vorn::testing::FuzzVerdict("zip extract",
                                      vorn::platform::fuzz::RunZipExtractHarness({data, size}));
}
