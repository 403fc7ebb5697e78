// The chat client as a user runs it: chatd and the clients are programs of their own on
// loopback, the product key passed in the environment.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

    // chatd's options besides the address, id and key.
    virtual std::vector<std::string> ChatdOptions() const { return {}; }

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vorn-chat-client-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::vector<std::string> args = {VORN_CHATD, "--listen",      "127.0.0.1:0", "--product-id",
                                         kProductId, "--product-key", kProductKey};
        for (const auto& option : ChatdOptions()) args.push_back(option);
        chatd = std::make_unique<ChildProcess>(args, std::map<std::string, std::string>{},
                                               (dir / "chatd.err").string());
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

    // A client of the role with its own data folder (named after the role unless given); the
    // rest of its settings in the environment, as a user would keep them out of the process
    // list.
    std::unique_ptr<ChildProcess> Client(const std::string& role, std::vector<std::string> args,
                                         const std::string& key = kProductKey,
                                         const std::string& folder = {}) {
        args.insert(args.begin(), VORN_CHAT_CLIENT);
        const std::map<std::string, std::string> env = {
            {"VORN_CHAT_SERVICE", service},
            {"VORN_CHAT_PRODUCT_ID", kProductId},
            {"VORN_CHAT_PRODUCT_KEY", key},
            {"VORN_CHAT_ROLE", role},
            {"VORN_CHAT_SERVER", "s1"},
            {"VORN_CHAT_DATA_DIR", (dir / (folder.empty() ? role : folder)).string()}};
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

    // The texts of the client's message lines (of one conversation, when given), in the
    // order it printed them.
    static std::vector<std::string> Texts(const ChildProcess& client,
                                          const std::string& conversation = {}) {
        std::vector<std::string> texts;
        for (const auto& line : client.Lines()) {
            if (line.rfind("message conversation=" + conversation, 0) != 0) continue;
            const auto at = line.find(" text=");
            std::string text = line.substr(at + 6);
            if (text.size() >= 2 && text.front() == '"') text = text.substr(1, text.size() - 2);
            texts.push_back(text);
        }
        return texts;
    }

    // A client of the role that writes the texts to `to` and ends.
    void Say(const std::string& role, const std::string& to,
             const std::vector<std::string>& texts) {
        std::vector<std::string> args = {"--to", to};
        for (const auto& text : texts) args.insert(args.end(), {"--say", text});
        auto client = Client(role, args);
        EXPECT_EQ(client->Wait(), 0) << client->Output() << Read(dir / (role + ".err"));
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
    // the count for the moment before the batch is shown (the second text may come after the
    // first was shown and read); a count never covers a message already shown.
    const auto lines = b->Lines();
    for (auto line = lines.begin(); line != lines.end(); ++line) {
        if (!StartsWith("unread ")(*line)) continue;
        const long long count = std::stoll(line->substr(line->find(" count=") + 7));
        EXPECT_LE(count, std::count_if(line, lines.end(), StartsWith("message ")))
            << "shown messages are not unread:\n"
            << b->Output();
    }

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

TEST_F(ChatClientProcessTest, OptionsMayComeInAnyOrder) {
    // B's conversation with A exists, so B's sign-in may find it before B asks for it.
    auto known = Client("rb", {});
    EXPECT_EQ(known->Wait(), 0) << known->Output();
    Say("ra", "rb", {"hello b"});
    auto a = Client("ra", {"--listen", "300"});
    ASSERT_TRUE(a->WaitForLine(Has("status value=Online"))) << a->Output();
    auto b = Client("rb", {"--room", "hall", "--say", "hello hall", "--room", "yard", "--say",
                           "hello yard", "--to", "ra", "--say", "hello a"});
    EXPECT_EQ(b->Wait(), 0) << b->Output() << Read(dir / "rb.err");
    EXPECT_TRUE(b->WaitForLine(Has("sent to=room:yard"))) << b->Output();
    EXPECT_TRUE(b->WaitForLine(Has("sent to=ra"))) << b->Output();
    EXPECT_TRUE(a->WaitForLine(Has("text=\"hello a\""))) << a->Output();
    a->Signal(SIGINT);
    EXPECT_EQ(a->Wait(), 0) << a->Output();
}

TEST_F(ChatClientProcessTest, ARoleAwayWhileTextsCameSeesEachOnceInOrderAtItsNextSignIn) {
    // B has read the conversation once, so its read position is kept.
    auto b = Client("rb", {"--listen", "300"});
    ASSERT_TRUE(b->WaitForLine(Has("status value=Online"))) << b->Output();
    Say("ra", "rb", {"hello b"});
    ASSERT_TRUE(b->WaitForLine(Has("read conversation=0:"))) << b->Output();
    b->Signal(SIGINT);
    EXPECT_EQ(b->Wait(), 0) << b->Output();

    Say("ra", "rb", {"away 1", "away 2", "away 3", "away 4", "away 5"});

    auto b2 = Client("rb", {"--listen", "300"});
    ASSERT_TRUE(b2->WaitForLine([](const std::string& line) {
        return line.rfind("read conversation=0:", 0) == 0 && line.ends_with(" up-to=6");
    })) << b2->Output()
        << Read(dir / "rb.err");
    ASSERT_TRUE(b2->WaitForPrefix("caught-up")) << b2->Output();
    b2->Signal(SIGINT);
    EXPECT_EQ(b2->Wait(), 0) << b2->Output();
    EXPECT_EQ(Texts(*b2),
              (std::vector<std::string>{"away 1", "away 2", "away 3", "away 4", "away 5"}))
        << b2->Output();

    // Shown once, read: a later sign-in has nothing to show. It ends once its catch-up is
    // through, however long that takes on a loaded machine.
    auto b3 = Client("rb", {"--listen", "300"});
    EXPECT_TRUE(b3->WaitForPrefix("caught-up")) << b3->Output();
    b3->Signal(SIGINT);
    EXPECT_EQ(b3->Wait(), 0) << b3->Output();
    EXPECT_TRUE(Texts(*b3).empty()) << b3->Output();
}

TEST_F(ChatClientProcessTest, AConversationWrittenFirstWhileAwayIsShownOnceAtTheNextSignIn) {
    // B's first run: nothing to show, and what comes later is new to B.
    auto b = Client("rb", {});
    EXPECT_EQ(b->Wait(), 0) << b->Output() << Read(dir / "rb.err");
    Say("ra", "rb", {"away 1", "away 2"});

    // A first run from an empty folder shows no old history.
    auto fresh = Client("rb", {"--listen", "300"}, kProductKey, "rb-fresh");
    ASSERT_TRUE(fresh->WaitForPrefix("caught-up")) << fresh->Output();
    fresh->Signal(SIGINT);
    EXPECT_EQ(fresh->Wait(), 0) << fresh->Output();
    EXPECT_TRUE(Texts(*fresh).empty()) << fresh->Output();

    // B again: both, in order, then read.
    auto b2 = Client("rb", {"--listen", "300"});
    ASSERT_TRUE(b2->WaitForPrefix("caught-up")) << b2->Output() << Read(dir / "rb.err");
    ASSERT_TRUE(b2->WaitForLine([](const std::string& line) {
        return line.rfind("read conversation=0:", 0) == 0 && line.ends_with(" up-to=2");
    })) << b2->Output();
    b2->Signal(SIGINT);
    EXPECT_EQ(b2->Wait(), 0) << b2->Output();
    EXPECT_EQ(Texts(*b2), (std::vector<std::string>{"away 1", "away 2"})) << b2->Output();

    // Once: the next run has nothing to show.
    auto b3 = Client("rb", {"--listen", "300"});
    EXPECT_TRUE(b3->WaitForPrefix("caught-up")) << b3->Output();
    b3->Signal(SIGINT);
    EXPECT_EQ(b3->Wait(), 0) << b3->Output();
    EXPECT_TRUE(Texts(*b3).empty()) << b3->Output();
}

TEST_F(ChatClientProcessTest, ALinkDroppedWhileTextsCameSeesEachOnceInOrderAfterTheReconnect) {
    auto b = Client("rb", {"--listen", "300"});
    ASSERT_TRUE(b->WaitForLine(Has("status value=Online"))) << b->Output();
    Say("ra", "rb", {"before"});
    ASSERT_TRUE(b->WaitForLine(Has("text=before"))) << b->Output();

    // The link dies without a word while three texts come, and C writes to B for the first
    // time; then the service drops the link.
    ASSERT_TRUE(chatd->WriteLine("silence s1 rb"));
    ASSERT_TRUE(chatd->WaitForPrefix("chatd: silenced the links of rb on s1"));
    Say("ra", "rb", {"during 1", "during 2", "during 3"});
    Say("rc", "rb", {"new 1", "new 2"});
    ASSERT_TRUE(chatd->WriteLine("close s1 rb"));
    ASSERT_TRUE(chatd->WaitForPrefix("chatd: closed the links of rb on s1"));

    ASSERT_TRUE(b->WaitForLine(Has("text=\"during 3\""))) << b->Output();
    ASSERT_TRUE(b->WaitForLine(Has("text=\"new 2\""))) << b->Output();
    Say("ra", "rb", {"after"});
    ASSERT_TRUE(b->WaitForLine(Has("text=after"))) << b->Output();
    b->Signal(SIGINT);
    EXPECT_EQ(b->Wait(), 0) << b->Output() << Read(dir / "rb.err");
    const auto fromA = b->WaitForLine(Has(" from=ra "));
    const auto fromC = b->WaitForLine(Has(" from=rc "));
    ASSERT_TRUE(fromA && fromC) << b->Output();
    const auto conversation = [](const std::string& line) {
        return line.substr(21, line.find(' ', 21) - 21);  // after "message conversation="
    };
    EXPECT_EQ(Texts(*b, conversation(*fromA)),
              (std::vector<std::string>{"before", "during 1", "during 2", "during 3", "after"}))
        << b->Output();
    EXPECT_EQ(Texts(*b, conversation(*fromC)), (std::vector<std::string>{"new 1", "new 2"}))
        << b->Output();
}

TEST_F(ChatClientProcessTest, CtrlCBeforeTheSignInWithATextToSendSaysSoAndExits1) {
    // A service that takes the connection and never answers: the client waits in its start-up.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    service = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    auto client = Client("rq", {"--to", "rb", "--say", "are you there?", "--say", "hello"});
    pollfd incoming{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&incoming, 1, 60000), 1) << "the client never connected";
    const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);

    client->Signal(SIGINT);
    EXPECT_EQ(client->Wait(), 1) << client->Output() << Read(dir / "rq.err");
    const auto lines = client->Lines();
    const std::vector<std::string> interrupted(
        std::find_if(lines.begin(), lines.end(), StartsWith("interrupted ")), lines.end());
    ASSERT_GE(interrupted.size(), 2u) << client->Output();
    EXPECT_EQ(interrupted[0], "interrupted to=rb text=\"are you there?\"");
    EXPECT_EQ(interrupted[1], "interrupted to=rb text=hello");
    EXPECT_FALSE(client->WaitForPrefix("sent "));
    ::close(accepted);
    ::close(listener);
}

TEST_F(ChatClientProcessTest, AnUnreachableOrNonChatServiceNamesTheTransportsReason) {
    const struct {
        std::string service, reason;
    } cases[] = {
        {"http://127.0.0.1:1", "connect"},  // nothing listens on port 1 of a test machine
        {service + "/no-chat-here", "HTTP status 404"},
    };
    for (const auto& c : cases) {
        service = c.service;
        auto client = Client("ru", {"--listen", "300"});
        EXPECT_EQ(client->Wait(), 1) << client->Output();
        auto failed = client->WaitForPrefix("login-failed ");
        ASSERT_TRUE(failed) << client->Output();
        // The SDK's own text stays; the transport's reason follows it.
        const auto text = failed->find("message data is null\" transport=\"");
        ASSERT_NE(text, std::string::npos) << *failed;
        EXPECT_NE(failed->find(c.reason, text), std::string::npos) << *failed;
    }
}

TEST_F(ChatClientProcessTest, AStoppedServiceIsSaidAndTheRunEndsWith1) {
    auto b = Client("rb", {"--listen", "300"});
    ASSERT_TRUE(b->WaitForLine(Has("status value=Online"))) << b->Output();
    chatd->Signal(SIGTERM);
    EXPECT_EQ(chatd->Wait(), 0);
    chatd.reset();
    // The break, then the attempts to link again, each with the service and the reason.
    auto lost = b->WaitForPrefix("link-lost ");
    ASSERT_TRUE(lost) << b->Output();
    EXPECT_NE(lost->find("service=" + service + " code=-195 reason=\"closed by peer"),
              std::string::npos)
        << *lost;
    auto again = b->WaitForPrefix("link-failed ");
    ASSERT_TRUE(again) << b->Output();
    EXPECT_NE(again->find("service=" + service + " attempt=1 code="), std::string::npos) << *again;
    EXPECT_NE(again->find("Connection refused"), std::string::npos) << *again;
    b->Signal(SIGINT);
    EXPECT_EQ(b->Wait(), 1) << b->Output();
    EXPECT_TRUE(b->WaitForPrefix("signed-out ")) << b->Output();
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

// Against a service that makes rooms only on a create.
struct ChatClientRoomsByCreateTest : ChatClientProcessTest {
    std::vector<std::string> ChatdOptions() const override { return {"--join-needs-room"}; }
};

TEST_F(ChatClientRoomsByCreateTest, ARoomThatDoesNotExistYetIsMadeAndUsed) {
    auto b = Client("rb", {"--room", "cove", "--listen", "300"});
    ASSERT_TRUE(b->WaitForLine(Has("created room=cove conversation=1:")))
        << b->Output() << Read(dir / "rb.err");
    auto a = Client("ra", {"--room", "cove", "--say", "hello cove"});
    EXPECT_EQ(a->Wait(), 0) << a->Output() << Read(dir / "ra.err");
    EXPECT_TRUE(a->WaitForLine(Has("joined room=cove conversation=1:"))) << a->Output();
    EXPECT_TRUE(a->WaitForLine(Has("sent to=room:cove"))) << a->Output();
    EXPECT_TRUE(b->WaitForLine(Has("text=\"hello cove\""))) << b->Output();
    b->Signal(SIGINT);
    EXPECT_EQ(b->Wait(), 0) << b->Output();
}

}  // namespace
}  // namespace vorn::tools
