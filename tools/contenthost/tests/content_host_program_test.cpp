// The content host as tests start it and as the vorn-contenthost program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/contenthost/ContentHost.h"
#include "tools/testing/ChildProcess.h"

namespace vorn::tools {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;

// Two hosts on one port would split the requests between them: the second is refused.
TEST(ContentHostProgramTest, APortAnotherHostHoldsIsRefused) {
    const fs::path dir =
        fs::temp_directory_path() / ("vorn-contenthost-program-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ContentHost first(dir.string());
    ASSERT_TRUE(first.Start());
    ContentHost second(dir.string());
    EXPECT_FALSE(second.Start(first.port()));

    ChildProcess one({VORN_CONTENTHOST, "--root", dir.string()}, {}, (dir / "one.err").string());
    const std::string prefix = "content host listening on http://127.0.0.1:";
    auto listening = one.WaitForPrefix(prefix);
    ASSERT_TRUE(listening);
    const std::string port =
        listening->substr(prefix.size(), listening->find(' ', prefix.size()) - prefix.size());
    ChildProcess two({VORN_CONTENTHOST, "--root=" + dir.string(), "--port=" + port}, {},
                     (dir / "two.err").string());
    EXPECT_EQ(two.Wait(), 1);
    EXPECT_TRUE(two.Lines().empty()) << two.Output();
    std::ifstream err(dir / "two.err");
    std::string said;
    std::getline(err, said);
    EXPECT_EQ(said, "vorn-contenthost: cannot listen on 127.0.0.1:" + port);
    one.Signal(SIGTERM);
    EXPECT_EQ(one.Wait(), 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vorn::tools
