// The chatd program as a user starts it: its command line, and a port that is taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tools/chatd/Chatd.h"
#include "tools/chatd/ChatdCommandLine.h"
#include "tools/testing/ChildProcess.h"

namespace vorn::chatd {
namespace {

using Args = std::vector<std::string>;
using Env = std::map<std::string, std::string>;
using tools::testing::ChildProcess;

Result<ChatdCommandLine> Parse(const Args& args, const Env& env = {}) {
    return ChatdCommandLine::Parse(args, [env](const std::string& name) {
        auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
}

TEST(ChatdCommandLineTest, TakesValuesEitherWayAndTheKeyFromTheEnvironment) {
    auto line = Parse(
        {"--listen=127.0.0.1:8123", "--product-id", "20417", "--log-key=lk", "--join-needs-room"},
        {{"VORN_CHAT_PRODUCT_KEY", "env-key"}});
    ASSERT_TRUE(line) << line.message();
    EXPECT_EQ(line->options.http.host, "127.0.0.1");
    EXPECT_EQ(line->options.http.port, 8123);
    EXPECT_EQ(line->options.product.id, "20417");
    EXPECT_EQ(line->options.product.key, "env-key");
    EXPECT_EQ(line->options.http.logUploadSignKey, "lk");
    EXPECT_TRUE(line->joinNeedsRoom);

    // The command line wins over the variable; port 0 picks one; the bounds are ports.
    for (const std::string port : {"0", "1", "65535"}) {
        auto given = Parse(
            {"--listen", "127.0.0.1:" + port, "--product-id", "1", "--product-key", "cli-key"},
            {{"VORN_CHAT_PRODUCT_KEY", "env-key"}});
        ASSERT_TRUE(given) << port << ": " << given.message();
        EXPECT_EQ(given->options.http.port, std::stoi(port));
        EXPECT_EQ(given->options.product.key, "cli-key");
        EXPECT_FALSE(given->joinNeedsRoom);
    }
    auto help = Parse({"--product-id", "1", "--help"});
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->help);
    EXPECT_NE(ChatdCommandLine::Usage().find("--product-key"), std::string::npos);
}

TEST(ChatdCommandLineTest, RefusesWhatItCannotServeWithTheReason) {
    struct Case {
        Args args;
        Env env;
        std::string message;
    };
    const Args idKey = {"--product-id", "1", "--product-key", "k"};
    auto with = [&](Args more) {
        more.insert(more.end(), idKey.begin(), idKey.end());
        return more;
    };
    const std::string badPort =
        "--listen needs a port from 1 to 65535, or 0 for any free one, not ";
    const std::vector<Case> cases = {
        {with({"--listen", "127.0.0.1:99999"}), {}, badPort + "99999"},
        {with({"--listen", "127.0.0.1:65536"}), {}, badPort + "65536"},
        {with({"--listen", "127.0.0.1:80abc"}), {}, badPort + "80abc"},
        {with({"--listen", "127.0.0.1:-1"}), {}, badPort + "-1"},
        {with({"--listen", "127.0.0.1: 80"}), {}, badPort + " 80"},
        {with({"--listen", "127.0.0.1:"}), {}, badPort},
        {with({"--listen", "127.0.0.1"}), {}, "--listen needs 127.0.0.1:PORT"},
        {with({"--listen", "0.0.0.0:80"}), {}, "chatd serves on 127.0.0.1 only, not on 0.0.0.0"},
        {idKey, {}, "--listen 127.0.0.1:PORT is required"},
        {{"--listen", "127.0.0.1:0", "--product-key", "k"}, {}, "--product-id is required"},
        {{"--listen", "127.0.0.1:0", "--product-id", "", "--product-key", "k"},
         {},
         "--product-id is required"},
        {{"--listen", "127.0.0.1:0", "--product-id", "1"},
         {},
         "--product-key (or VORN_CHAT_PRODUCT_KEY) is required"},
        {{"--listen", "127.0.0.1:0", "--product-id", "1"},
         {{"VORN_CHAT_PRODUCT_KEY", ""}},
         "--product-key (or VORN_CHAT_PRODUCT_KEY) is required"},
        {with({"--listen", "127.0.0.1:0", "--log-key", ""}), {}, "--log-key needs a key"},
        {with({"--listen", "127.0.0.1:0", "--colour", "red"}), {}, "unknown option --colour"},
        {with({"--listen", "127.0.0.1:0", "extra"}), {}, "unexpected argument extra"},
        {{"--product-id", "1", "--listen"}, {}, "--listen: 1 required 127.0.0.1:PORT missing"},
    };
    for (const auto& c : cases) {
        auto line = Parse(c.args, c.env);
        ASSERT_FALSE(line) << c.message;
        EXPECT_EQ(line.code(), 2) << c.message;
        EXPECT_EQ(line.message(), c.message);
    }
}

TEST(ChatdProgramTest, APortInUseIsAnErrorAtStartNotASharedPort) {
    // In the same process: the second service cannot take the first one's port.
    Chatd first;
    ASSERT_TRUE(first.Start().ok());
    ChatdOptions same;
    same.http.port = first.http().port();
    Chatd second(same);
    auto started = second.Start();
    ASSERT_FALSE(started.ok());
    EXPECT_NE(
        started.message().find("cannot listen on 127.0.0.1:" + std::to_string(first.http().port())),
        std::string::npos)
        << started.message();

    // As programs: the second one says so on standard error and ends with 1.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vorn-chatd-program-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const Env key = {{"VORN_CHAT_PRODUCT_KEY", "ProgramTestKey-31f0"}};
    ChildProcess one({VORN_CHATD, "--listen=127.0.0.1:0", "--product-id=20417"}, key,
                     (dir / "one.err").string());
    const std::string prefix = "chatd listening on http://127.0.0.1:";
    auto listening = one.WaitForPrefix(prefix);
    ASSERT_TRUE(listening);
    const std::string port =
        listening->substr(prefix.size(), listening->find(' ', prefix.size()) - prefix.size());
    ChildProcess two({VORN_CHATD, "--listen", "127.0.0.1:" + port, "--product-id", "20417"}, key,
                     (dir / "two.err").string());
    EXPECT_EQ(two.Wait(), 1);
    EXPECT_TRUE(two.Lines().empty());
    std::ifstream err(dir / "two.err");
    std::string said;
    std::getline(err, said);
    EXPECT_EQ(said.rfind("chatd: cannot listen on 127.0.0.1:" + port, 0), 0u) << said;
    one.Signal(SIGTERM);
    EXPECT_EQ(one.Wait(), 0);

    ChildProcess help({VORN_CHATD, "--help"}, {}, (dir / "help.err").string());
    EXPECT_EQ(help.Wait(), 0);
    EXPECT_TRUE(help.WaitForPrefix("The development chat service"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vorn::chatd
