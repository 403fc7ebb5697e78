// The vorn-faultproxy program as a person runs it: commands on its standard input, and a run
// that goes on after that input ends.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/contenthost/ContentHost.h"
#include "tools/testing/ChildProcess.h"

namespace vorn::tools {
namespace {

namespace fs = std::filesystem;

TEST(FaultProxyProgramTest, ForwardsOnAfterItsStandardInputEndsUntilASignal) {
    const fs::path dir =
        fs::temp_directory_path() / ("vorn-faultproxy-program-" + std::to_string(::getpid()));
    fs::create_directories(dir / "served");
    std::ofstream(dir / "served" / "hello.txt") << "hello through the proxy";
    ContentHost target((dir / "served").string());
    ASSERT_TRUE(target.Start());

    const std::string err = (dir / "err").string();
    testing::ChildProcess proxy(
        {VORN_FAULTPROXY, "--target=127.0.0.1:" + std::to_string(target.port())}, {}, err);
    const std::string prefix = "listening 127.0.0.1:";
    auto listening = proxy.WaitForPrefix(prefix);
    ASSERT_TRUE(listening);
    const int port = std::stoi(listening->substr(prefix.size()));

    // A negative latency is no command; the commands after it still run.
    ASSERT_TRUE(proxy.WriteLine("latency -5"));
    ASSERT_TRUE(proxy.WriteLine("stats"));
    ASSERT_TRUE(proxy.WaitForPrefix("accepted 0 "));
    std::ifstream said(err);
    std::stringstream errors;
    errors << said.rdbuf();
    EXPECT_EQ(errors.str(), "vorn-faultproxy: unknown command: latency -5\n");

    proxy.CloseInput();
    EXPECT_TRUE(proxy.WaitForPrefix("commands ended; forwarding until SIGINT or SIGTERM"))
        << proxy.Output();
    httplib::Client client("127.0.0.1", port);
    auto got = client.Get("/hello.txt");
    ASSERT_TRUE(got) << httplib::to_string(got.error());
    EXPECT_EQ(got->body, "hello through the proxy");
    proxy.Signal(SIGTERM);
    EXPECT_EQ(proxy.Wait(), 0);
    target.Stop();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vorn::tools
