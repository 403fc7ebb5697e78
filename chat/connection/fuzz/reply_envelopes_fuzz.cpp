// libFuzzer entry for the connection layer's JSON reply envelopes and gzip bodies.
#include "chat/connection/fuzz/ReplyEnvelopesHarness.h"
#include "engine/testing/FuzzCorpus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vorn::testing::FuzzVerdict("reply envelopes",
                                      vorn::chat::fuzz::RunReplyEnvelopesHarness({data, size}));
}
