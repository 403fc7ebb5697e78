/*
 * Replays stored inputs through the XML reader harness, whose empty result string means success.
 */
#include <gtest/gtest.h>

#include "engine/testing/FuzzCorpus.h"
#include "runtime/fuzz/XmlReaderHarness.h"

// The fuzz target's harness over its committed corpus.
TEST(RuntimeFuzzCorpusTest, XmlReaderInputsKeepTheReadersPromises) {
    const auto inputs =
        vorn::testing::ReadCorpus(std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / "xml_reader");
    for (const auto& input : inputs)
        EXPECT_EQ(vorn::runtime::fuzz::RunXmlReaderHarness(input.bytes), "") << input.path;
    // A floor on the count, since an empty corpus would otherwise pass.
    EXPECT_GE(inputs.size(), 10u);
}
