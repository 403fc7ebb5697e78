// libFuzzer entry for the remote launcher configuration.
#include "engine/testing/FuzzCorpus.h"
#include "launcher/fuzz/UpdaterConfigHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vorn::testing::FuzzVerdict("updater config",
                                      vorn::launcher::fuzz::RunUpdaterConfigHarness({data, size}));
}
