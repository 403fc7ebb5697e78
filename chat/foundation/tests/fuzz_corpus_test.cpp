/*
 * Replays stored fuzz inputs through the JSON text and JSON replies harnesses as an ordinary unit
 * test, naming the input's path when a harness objects.
 */
#include <gtest/gtest.h>

#include <functional>

#include "chat/foundation/fuzz/JsonRepliesHarness.h"
#include "chat/foundation/fuzz/JsonTextHarness.h"
#include "engine/testing/FuzzCorpus.h"

// Each fuzz target's harness over its committed corpus.
TEST(ChatFoundationFuzzCorpusTest, EveryCorpusInputKeepsItsReadersPromises) {
    const std::pair<const char*, std::function<std::string(std::span<const uint8_t>)>> targets[] = {
        {"json_text", vorn::chat::fuzz::RunJsonTextHarness},
        {"json_replies", vorn::chat::fuzz::RunJsonRepliesHarness}};
    for (const auto& [corpus, harness] : targets) {
        const auto inputs =
            vorn::testing::ReadCorpus(std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / corpus);
        for (const auto& input : inputs) EXPECT_EQ(harness(input.bytes), "") << input.path;
        // Without this floor an emptied corpus folder would pass, since the loop above would have
        // nothing to check.
        EXPECT_GE(inputs.size(), 10u) << corpus;
    }
}
