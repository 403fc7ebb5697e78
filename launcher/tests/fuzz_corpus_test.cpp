/*
 * Replays stored inputs through the two fuzz harnesses as ordinary tests, so a broken promise
 * shows up without running a fuzzer. Each test reads its own corpus folder and reports a failing
 * input by path.
 */
#include <gtest/gtest.h>

#include "engine/testing/FuzzCorpus.h"
#include "launcher/fuzz/DownloadMessagesHarness.h"
#include "launcher/fuzz/UpdaterConfigHarness.h"

// The fuzz target's harness over its committed corpus.
TEST(LauncherFuzzCorpusTest, UpdaterConfigInputsKeepTheReadersPromises) {
    const auto inputs =
        vorn::testing::ReadCorpus(std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / "updater_config");
    for (const auto& input : inputs)
        EXPECT_EQ(vorn::launcher::fuzz::RunUpdaterConfigHarness(input.bytes), "") << input.path;
    // Without this floor an empty corpus folder would pass, since the loop would check nothing.
    EXPECT_GE(inputs.size(), 8u);
}

TEST(LauncherFuzzCorpusTest, DownloadMessagesKeepTheListenersPromises) {
    const auto inputs = vorn::testing::ReadCorpus(std::filesystem::path(VORN_FUZZ_CORPUS_DIR) /
                                                  "download_messages");
    // One cache folder under the test temporary directory is handed to the harness for all the
    // inputs.
    const auto cacheRoot = std::filesystem::path(::testing::TempDir()) / "download-messages-cache";
    for (const auto& input : inputs)
        EXPECT_EQ(vorn::launcher::fuzz::RunDownloadMessagesHarness(input.bytes, cacheRoot), "")
            << input.path;
    EXPECT_GE(inputs.size(), 8u);
}
