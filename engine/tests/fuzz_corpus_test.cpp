/*
 * Replays stored inputs from two corpus folders through the fuzz harnesses as ordinary unit tests,
 * and reports the path of an input whose harness gives an unexpected answer.
 */
#include <gtest/gtest.h>

#include "engine/fuzz/MetadataSupplementHarness.h"
#include "engine/fuzz/PackageFilesHarness.h"
#include "engine/testing/FuzzCorpus.h"

// The fuzz target's harness over its committed corpus.
TEST(EngineFuzzCorpusTest, PackageFileInputsKeepTheReadersPromises) {
    const auto inputs =
        vorn::testing::ReadCorpus(std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / "package_files");
    for (const auto& input : inputs)
        EXPECT_EQ(vorn::engine::assets::fuzz::RunPackageFilesHarness(input.bytes), "")
            << input.path;
    // With an empty folder the loop would pass without checking anything, so at least ten inputs
    // must have been read.
    EXPECT_GE(inputs.size(), 10u);
}

TEST(EngineFuzzCorpusTest, MetadataSupplementInputsKeepTheReadersPromises) {
    const auto inputs = vorn::testing::ReadCorpus(std::filesystem::path(VORN_FUZZ_CORPUS_DIR) /
                                                  "metadata_supplement");
    for (const auto& input : inputs)
        EXPECT_EQ(vorn::engine::codeload::fuzz::RunMetadataSupplementHarness(input.bytes), "")
            << input.path;
    EXPECT_GE(inputs.size(), 10u);
}
