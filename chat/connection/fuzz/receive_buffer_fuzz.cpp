// libFuzzer entry for the realtime receive buffer.
#include <cstdint>

#include "chat/connection/fuzz/ReceiveBufferHarness.h"
#include "engine/testing/FuzzCorpus.h"

// The seed is hashed from the input itself, so the same bytes give the same chunk cuts and a
// failing input can be replayed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> stream(data, size);
    return vorn::testing::FuzzVerdict(
        "receive buffer",
        vorn::chat::fuzz::RunReceiveBufferHarness(stream, vorn::chat::fuzz::HarnessSeed(stream)));
}
