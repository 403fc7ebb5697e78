/*
 * Replays stored fuzz inputs through two harnesses as an ordinary unit test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "chat/protocol/fuzz/ApiEnvelopeHarness.h"
#include "chat/protocol/fuzz/NotifyEventsHarness.h"
#include "engine/testing/FuzzCorpus.h"

// Each fuzz target's harness over its committed corpus.
TEST(ChatProtocolFuzzCorpusTest, EveryCorpusInputKeepsItsReadersPromises) {
    const std::pair<const char*, std::function<std::string(std::span<const uint8_t>)>> targets[] = {
        {"api_envelope", vorn::chat::fuzz::RunApiEnvelopeHarness},
        {"notify_events", vorn::chat::fuzz::RunNotifyEventsHarness}};
    for (const auto& [corpus, harness] : targets) {
        const auto inputs =
            vorn::testing::ReadCorpus(std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / corpus);
        // A harness returns a text describing what went wrong, so an empty one is a pass.
        for (const auto& input : inputs) EXPECT_EQ(harness(input.bytes), "") << input.path;
        // Without this floor a missing or emptied corpus could pass, as the loop would check
        // nothing.
        EXPECT_GE(inputs.size(), 10u) << corpus;
    }
}
