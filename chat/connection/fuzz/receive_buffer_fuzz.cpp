// libFuzzer entry for the realtime receive buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "chat/connection/fuzz/ReceiveBufferHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> stream(data, size);
    const std::string fault =
        vorn::chat::fuzz::RunReceiveBufferHarness(stream, vorn::chat::fuzz::HarnessSeed(stream));
    if (!fault.empty()) {
        std::fprintf(stderr, "receive buffer: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
