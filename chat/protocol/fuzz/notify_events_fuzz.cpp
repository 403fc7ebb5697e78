// libFuzzer entry for the notify mappers and event builders.
#include "chat/protocol/fuzz/NotifyEventsHarness.h"
#include "engine/testing/FuzzCorpus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vorn::testing::FuzzVerdict("notify events",
                                      vorn::chat::fuzz::RunNotifyEventsHarness({data, size}));
}
