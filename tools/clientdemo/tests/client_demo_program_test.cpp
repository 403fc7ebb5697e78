// The whole-client demo as a person runs it and stops it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/testing/ChildProcess.h"

namespace vorn::tools {
namespace {

namespace fs = std::filesystem;

// The programs running now whose command line holds the text.
std::vector<std::string> ProgramsNaming(const std::string& text) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::stringstream line;
        line << in.rdbuf();
        if (line.str().find(text) != std::string::npos)
            found.push_back(entry.path().filename().string() + ": " + line.str());
    }
    return found;
}

// Ctrl-C while the mate's chat client runs: the demo ends the mate's program, removes its
// run's folder from the temporary folder and only then exits.
TEST(ClientDemoProgramTest, SigintDuringTheChatLeavesNoFolderAndNoProgramBehind) {
    const fs::path dir =
        fs::temp_directory_path() / ("vorn-client-demo-test-" + std::to_string(::getpid()));
    fs::create_directories(dir / "tmp");
    testing::ChildProcess demo({VORN_CLIENT_DEMO, "--pictures", (dir / "pictures").string(),
                                "--peer-client", VORN_CHAT_CLIENT},
                               {{"TMPDIR", (dir / "tmp").string()}}, (dir / "err").string());
    ASSERT_TRUE(demo.WaitForLine(
        [](const std::string& line) { return line.rfind("mate:   signs in with the", 0) == 0; },
        std::chrono::seconds(240)))
        << demo.Output();
    demo.Signal(SIGINT);
    EXPECT_EQ(demo.Wait(std::chrono::seconds(60)), 130) << demo.Output();
    EXPECT_TRUE(demo.WaitForPrefix("demo:   interrupted by SIGINT")) << demo.Output();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir / "tmp")) left.push_back(entry.path());
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
    EXPECT_TRUE(ProgramsNaming((dir / "tmp").string()).empty())
        << ::testing::PrintToString(ProgramsNaming((dir / "tmp").string()));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vorn::tools
