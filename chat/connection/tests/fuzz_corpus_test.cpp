/*
 * Replays the stored fuzz inputs as ordinary tests; a harness returns an empty string when its
 * promises hold and otherwise a text that the failure prints.
 */
#include <gtest/gtest.h>

#include "chat/connection/fuzz/ReceiveBufferHarness.h"
#include "chat/connection/fuzz/ReplyEnvelopesHarness.h"
#include "engine/testing/FuzzCorpus.h"

using namespace vorn::chat::fuzz;

// Each fuzz target's harness over its committed corpus (the receive buffer with several
// chunkings of each input).
TEST(ReceiveBufferCorpusTest, EveryCorpusInputKeepsTheBuffersPromises) {
    const auto inputs =
        vorn::testing::ReadCorpus(std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / "receive_buffer");
    for (const auto& input : inputs) {
        // The seed comes from the input's bytes, so a failing chunking repeats on the next run.
        const uint64_t seed = HarnessSeed(input.bytes);
        for (uint64_t k = 0; k < 16; ++k)
            EXPECT_EQ(RunReceiveBufferHarness(input.bytes, seed + k), "")
                << input.path << " #" << k;
    }
    // Without a minimum, an empty corpus would pass with nothing run.
    EXPECT_GE(inputs.size(), 8u);
}

TEST(ReplyEnvelopesCorpusTest, EveryCorpusInputKeepsTheEnvelopesPromises) {
    const auto inputs =
        vorn::testing::ReadCorpus(std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / "reply_envelopes");
    for (const auto& input : inputs)
        EXPECT_EQ(RunReplyEnvelopesHarness(input.bytes), "") << input.path;
    EXPECT_GE(inputs.size(), 10u);
}
