/*
 * Runs each platform fuzz harness over its committed inputs, so that a harness returning a
 * non-empty complaint fails an ordinary test run.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/testing/FuzzCorpus.h"
#include "platform/fuzz/PlatformResultsHarness.h"
#include "platform/fuzz/ZipExtractHarness.h"

// Each fuzz target's harness over its committed corpus.
TEST(PlatformFuzzCorpusTest, EveryCorpusInputKeepsItsReadersPromises) {
    const std::pair<const char*, std::function<std::string(std::span<const uint8_t>)>> targets[] = {
        {"platform_results", vorn::platform::fuzz::RunPlatformResultsHarness},
        {"zip_extract", vorn::platform::fuzz::RunZipExtractHarness}};
    for (const auto& [corpus, harness] : targets) {
        const auto inputs =
            vorn::testing::ReadCorpus(std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / corpus);
        for (const auto& input : inputs) EXPECT_EQ(harness(input.bytes), "") << input.path;
        // An empty input list would pass the loop above without a single check, hence the minimum
        // of ten inputs per target.
        EXPECT_GE(inputs.size(), 10u) << corpus;
    }
}
