#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "runtime/encoding/SecretMask.h"
#include "tools/secretscan/SecretScanner.h"

namespace vorn::tools {
namespace {

namespace fs = std::filesystem;

// Made up here, so no file the scan of a real run reads holds them.
const std::string kToken = "scan-test-token-93be";
const std::string kKey = "ScanTestKey4471";

struct SecretScannerTest : ::testing::Test {
    fs::path root = fs::temp_directory_path() / ("vorn-secret-scan-" + std::to_string(::getpid()));
    SecretScanner scanner{{kToken, "", kKey}};

    void SetUp() override { fs::create_directories(root / "persistent" / "Logs"); }
    void TearDown() override { fs::remove_all(root); }
    void Write(const fs::path& file, const std::string& text) {
        std::ofstream(root / file, std::ios::binary) << text;
    }
};

TEST_F(SecretScannerTest, APlantedSecretIsFoundByFileAndLineAndAMaskedOneIsNot) {
    Write("persistent/Logs/chat.log", "started\nsigned in\nlogin with token=" + kToken + "\n");
    Write("persistent/Logs/masked.log",
          runtime::SecretMask::Scrub("{\"token\":\"" + kToken + "\",\"productKey\":\"" + kKey +
                                     "\"}") +
              "\n");
    Write("persistent/prefs.db", std::string("\0\x01key\0", 6) + kKey + std::string("\0\xff", 2));
    Write("LastTest.log", "ok\n");
    // Listed, but gone by the time the scan reaches it: nothing is left to read there.
    fs::create_symlink(root / "removed.log", root / "persistent" / "Logs" / "gone.log");

    const auto result = scanner.Scan({root / "persistent", root / "LastTest.log"});
    EXPECT_TRUE(result.unread.empty()) << ::testing::PrintToString(result.unread);
    EXPECT_EQ(result.files, 4u);
    ASSERT_EQ(result.hits.size(), 2u);
    EXPECT_EQ(result.hits[0].file, root / "persistent" / "Logs" / "chat.log");
    EXPECT_EQ(result.hits[0].line, 3u);
    EXPECT_EQ(result.hits[1].file, root / "persistent" / "prefs.db");
    EXPECT_EQ(result.hits[1].line, 1u);

    // The report says where, never what.
    const std::string report = scanner.Describe(result.hits[0]);
    EXPECT_NE(report.find("chat.log:3: a secret of the fixtures"), std::string::npos) << report;
    EXPECT_EQ(report.find(kToken), std::string::npos) << "the report shows the secret";
    EXPECT_NE(scanner.Describe(result.hits[1]).find("15 characters"), std::string::npos);
}

// A scan that could not read what it was asked to read has shown nothing: it says what.
TEST_F(SecretScannerTest, APathThatCannotBeReadIsUnreadNotClean) {
    Write("persistent/Logs/chat.log", "login with token=" + kToken + "\n");
    const auto result = scanner.Scan({root / "not-made", root / "persistent"});
    ASSERT_EQ(result.unread.size(), 1u);
    EXPECT_EQ(result.unread[0], (root / "not-made").string() + ": No such file or directory");
    EXPECT_EQ(result.files, 1u);  // the rest is still read
    EXPECT_EQ(result.hits.size(), 1u);
}

}  // namespace
}  // namespace vorn::tools
