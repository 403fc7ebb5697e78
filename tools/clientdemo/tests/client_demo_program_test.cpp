// The whole-client demo as a person runs it and stops it.
#include <gtest/gtest.h>

#include <algorithm>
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

// With the chat client as the mate, the mate shows the captain's greetings, which came while
// it was away, in order, and the run ends with 0 once the captain has the mate's answers.
TEST(ClientDemoProgramTest, TheMateShowsTheCaptainsGreetingsAndTheCaptainItsAnswers) {
    const fs::path dir =
        fs::temp_directory_path() / ("vorn-client-demo-chat-" + std::to_string(::getpid()));
    fs::create_directories(dir / "tmp");
    testing::ChildProcess demo({VORN_CLIENT_DEMO, "--pictures", (dir / "pictures").string(),
                                "--peer-client", VORN_CHAT_CLIENT, "--timeout", "240"},
                               {{"TMPDIR", (dir / "tmp").string()}}, (dir / "err").string());
    EXPECT_EQ(demo.Wait(std::chrono::seconds(280)), 0) << demo.Output();
    const auto lines = demo.Lines();
    const auto index = [&](const std::string& text) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& line) {
                                return line.rfind("message ", 0) == 0 &&
                                       line.find(text) != std::string::npos;
                            }) -
               lines.begin();
    };
    const auto greeting = index("text=\"Ahoy, mate!\"");
    const auto ready = index("text=\"The ship is updated and ready.\"");
    EXPECT_LT(greeting, ready) << demo.Output();
    EXPECT_LT(ready, static_cast<long>(lines.size())) << demo.Output();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vorn::tools
