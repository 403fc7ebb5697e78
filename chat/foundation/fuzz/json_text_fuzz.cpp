// libFuzzer entry for the SDK's plain JSON reader.
#include "chat/foundation/fuzz/JsonTextHarness.h"
#include "engine/testing/FuzzCorpus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vorn::testing::FuzzVerdict("json text",
                                      vorn::chat::fuzz::RunJsonTextHarness({data, size}));
}
