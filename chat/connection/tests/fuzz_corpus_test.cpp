#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "chat/connection/fuzz/ReceiveBufferHarness.h"

using namespace vorn::chat::fuzz;

// The fuzz target's harness over its committed corpus, with several chunkings of each input.
TEST(ReceiveBufferCorpusTest, EveryCorpusInputKeepsTheBuffersPromises) {
    const std::filesystem::path dir =
        std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / "receive_buffer";
    size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        const uint64_t seed = HarnessSeed(bytes);
        for (uint64_t k = 0; k < 16; ++k)
            EXPECT_EQ(RunReceiveBufferHarness(bytes, seed + k), "") << entry.path() << " #" << k;
        ++inputs;
    }
    EXPECT_GE(inputs, 8u);
}
