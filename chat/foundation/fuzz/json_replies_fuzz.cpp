// libFuzzer entry for the record mapper and the JSON reply envelope.
#include "chat/foundation/fuzz/JsonRepliesHarness.h"
#include "engine/testing/FuzzCorpus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vorn::testing::FuzzVerdict("json replies",
                                      vorn::chat::fuzz::RunJsonRepliesHarness({data, size}));
}
