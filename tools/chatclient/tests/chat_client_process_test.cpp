// The chat client as a user runs it: chatd and the clients are programs of their own on
// loopback, the product key passed in the environment.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "tools/testing/ChildProcess.h"

namespace vorn::tools {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;

const std::string kProductId = "20417";
const std::string kProductKey = "ProcessTestKey-7c41d9e2";

struct ChatClientProcessTest : ::testing::Test {
    fs::path dir;
    std::unique_ptr<ChildProcess> chatd;
    std::string service;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vorn-chat-client-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        chatd = std::make_unique<ChildProcess>(
            std::vector<std::string>{VORN_CHATD, "--listen", "127.0.0.1:0", "--product-id",
                                     kProductId, "--product-key", kProductKey},
            std::map<std::string, std::string>{}, (dir / "chatd.err").string());
        ASSERT_TRUE(chatd->started());
        auto listening = chatd->WaitForPrefix("chatd listening on ");
        ASSERT_TRUE(listening) << Read(dir / "chatd.err");
        std::istringstream words(listening->substr(std::string("chatd listening on ").size()));
        words >> service;
    }
    void TearDown() override {
        if (chatd) {
            chatd->Signal(SIGTERM);
            chatd->Wait();
        }
        if (!HasFailure()) fs::remove_all(dir);
    }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // A client of the role with its own data folder; the rest of its settings in the
    // environment, as a user would keep them out of the process list.
    std::unique_ptr<ChildProcess> Client(const std::string& role, std::vector<std::string> args,
                                         const std::string& key = kProductKey) {
        args.insert(args.begin(), VORN_CHAT_CLIENT);
        const std::map<std::string, std::string> env = {
            {"VORN_CHAT_SERVICE", service}, {"VORN_CHAT_PRODUCT_ID", kProductId},
            {"VORN_CHAT_PRODUCT_KEY", key}, {"VORN_CHAT_ROLE", role},
            {"VORN_CHAT_SERVER", "s1"},     {"VORN_CHAT_DATA_DIR", (dir / role).string()}};
        auto client = std::make_unique<ChildProcess>(args, env, (dir / (role + ".err")).string());
        EXPECT_TRUE(client->started());
        return client;
    }

    // Everything the client wrote and kept: its output, its standard error, and every file of
    // its data folder (preferences, console, SDK logs).
    std::string Traces(const ChildProcess& client, const std::string& role) const {
        std::string all = client.Output() + Read(dir / (role + ".err"));
        for (const auto& entry : fs::recursive_directory_iterator(dir / role))
            if (entry.is_regular_file()) all += Read(entry.path());
        return all;
    }

    static std::string Uid(const std::string& loginLine) {
        const auto at = loginLine.find("uid=");
        return loginLine.substr(at + 4, loginLine.find(' ', at) - at - 4);
    }
};

auto Has(const std::string& part) {
    return [part](const std::string& line) { return line.find(part) != std::string::npos; };
}

auto StartsWith(const std::string& prefix) {
    return [prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; };
}

TEST_F(ChatClientProcessTest, TwoClientsSeeEachOthersMessagesAndEndCleanlyOnASignal) {
    auto b = Client("rb", {"--listen", "300"});
    auto bLogin = b->WaitForPrefix("login ");
    ASSERT_TRUE(bLogin) << b->Output() << Read(dir / "rb.err");
    const std::string bUid = Uid(*bLogin);
    ASSERT_TRUE(b->WaitForLine(Has("status value=Online"))) << b->Output();

    // A's texts reach B while B is online, control characters printed escaped.
    auto a = Client("ra", {"--to", "rb", "--say", "hello b", "--say",
                           "tab\tthen \x1b[31mred\x1b[0m\nnext line"});
    EXPECT_EQ(a->Wait(), 0) << a->Output() << Read(dir / "ra.err");
    auto aLogin = a->WaitForPrefix("login ");
    ASSERT_TRUE(aLogin) << a->Output();
    EXPECT_NE(aLogin->find(" role=ra server=s1"), std::string::npos) << *aLogin;
    const std::string aUid = Uid(*aLogin);
    ASSERT_FALSE(aUid.empty());
    EXPECT_TRUE(a->WaitForLine(Has("sent to=rb conversation=0:" + bUid + " text=\"hello b\"")))
        << a->Output();
    const std::string fromA = "message conversation=0:" + aUid + " from=ra server=s1 name=";
    auto second = b->WaitForLine(Has("text=\"tab\\tthen \\x1b[31mred\\x1b[0m\\nnext line\""));
    ASSERT_TRUE(second) << b->Output();
    EXPECT_EQ(second->rfind(fromA, 0), 0u) << *second;
    auto first = b->WaitForLine(Has("text=\"hello b\""));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rfind(fromA, 0), 0u) << *first;
    for (const auto& line : b->Lines())
        for (unsigned char c : line) ASSERT_GE(c, 0x20) << "a raw control character: " << line;

    // Shown, so read: B's read position moves past them.
    EXPECT_TRUE(b->WaitForLine(Has("read conversation=0:" + aUid + " up-to=2"))) << b->Output();

    // SIGTERM: B signs out and ends well, its read position kept.
    b->Signal(SIGTERM);
    EXPECT_EQ(b->Wait(), 0) << b->Output() << Read(dir / "rb.err");
    EXPECT_TRUE(b->WaitForLine(Has("signed-out code=2000"))) << b->Output();
    // The conversation's count and its message batch are handed out apart, so B may print
    // the count for the moment before the batch is shown; once shown and read, never again.
    const auto lines = b->Lines();
    const auto read = std::find_if(lines.begin(), lines.end(), StartsWith("read "));
    EXPECT_EQ(std::find_if(read, lines.end(), StartsWith("unread ")), lines.end())
        << "shown messages are not unread:\n"
        << b->Output();

    // While B is away A writes two more and stays online.
    auto a2 = Client("ra", {"--to", "rb", "--say", "away 1", "--say", "away 2", "--listen", "300"});
    ASSERT_TRUE(a2->WaitForLine(Has("text=\"away 2\""))) << a2->Output();

    // B again, from its kept folder: two unread since its last run.
    auto b2 = Client("rb", {"--listen", "300"});
    auto b2Login = b2->WaitForPrefix("login ");
    ASSERT_TRUE(b2Login) << b2->Output();
    EXPECT_EQ(Uid(*b2Login), bUid);
    EXPECT_TRUE(b2->WaitForLine(Has("unread conversation=0:" + aUid + " count=2"))) << b2->Output();
    b2->Signal(SIGINT);
    EXPECT_EQ(b2->Wait(), 0) << b2->Output();
    EXPECT_TRUE(b2->WaitForLine(Has("signed-out code=2000"))) << b2->Output();

    // And once more to answer A, who is still online.
    auto b3 = Client("rb", {"--to", "ra", "--say", "hello a"});
    EXPECT_EQ(b3->Wait(), 0) << b3->Output();
    EXPECT_TRUE(b3->WaitForLine(Has("sent to=ra conversation=0:" + aUid))) << b3->Output();
    auto reply = a2->WaitForLine(Has("text=\"hello a\""));
    ASSERT_TRUE(reply) << a2->Output();
    EXPECT_EQ(reply->rfind("message conversation=0:" + bUid + " from=rb server=s1 ", 0), 0u)
        << *reply;
    a2->Signal(SIGINT);
    EXPECT_EQ(a2->Wait(), 0) << a2->Output();
    EXPECT_TRUE(a2->WaitForLine(Has("signed-out code=2000"))) << a2->Output();
    EXPECT_EQ(Traces(*a2, "ra").find(kProductKey), std::string::npos);
    EXPECT_EQ(Traces(*b3, "rb").find(kProductKey), std::string::npos);
}

TEST_F(ChatClientProcessTest, ClientsInARoomSeeWhatIsSaidInIt) {
    auto b = Client("rb", {"--room", "hall", "--listen", "300"});
    ASSERT_TRUE(b->WaitForLine(Has("joined room=hall conversation=")))
        << b->Output() << Read(dir / "rb.err");
    auto a = Client("ra", {"--room", "hall", "--say", "hello hall", "--to", "rb", "--say", "hi"});
    EXPECT_EQ(a->Wait(), 0) << a->Output() << Read(dir / "ra.err");
    EXPECT_TRUE(a->WaitForLine(Has("sent to=room:hall"))) << a->Output();
    EXPECT_TRUE(a->WaitForLine(Has("sent to=rb"))) << a->Output();
    EXPECT_TRUE(b->WaitForLine(Has("text=\"hello hall\""))) << b->Output();
    EXPECT_TRUE(b->WaitForLine(Has("from=ra server=s1 name=\"RoleID: ra\" text=hi")))
        << b->Output();
    b->Signal(SIGINT);
    EXPECT_EQ(b->Wait(), 0) << b->Output() << Read(dir / "rb.err");
}

TEST_F(ChatClientProcessTest, AWrongKeyEndsTheClientWithAnErrorThatHoldsNoSecret) {
    const std::string wrongKey = "WrongKey-5be0a1f3";
    auto client = Client("rw", {"--listen", "300"}, wrongKey);
    EXPECT_EQ(client->Wait(), 1) << client->Output() << Read(dir / "rw.err");
    auto failed = client->WaitForPrefix("login-failed ");
    ASSERT_TRUE(failed) << client->Output();
    EXPECT_NE(failed->find(" code="), std::string::npos);
    EXPECT_FALSE(client->WaitForPrefix("login "));
    const std::string traces = Traces(*client, "rw");
    EXPECT_EQ(traces.find(wrongKey), std::string::npos) << client->Output();
    EXPECT_EQ(traces.find(kProductKey), std::string::npos);
}

}  // namespace
}  // namespace vorn::tools
