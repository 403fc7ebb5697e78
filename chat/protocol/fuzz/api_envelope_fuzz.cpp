// libFuzzer entry for the protobuf reply envelope.
#include "chat/protocol/fuzz/ApiEnvelopeHarness.h"
#include "engine/testing/FuzzCorpus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vorn::testing::FuzzVerdict("api envelope",
                                      vorn::chat::fuzz::RunApiEnvelopeHarness({data, size}));
}
