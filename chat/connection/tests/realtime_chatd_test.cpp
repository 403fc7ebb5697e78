// The realtime pieces against the development service's realtime side on loopback: the TCP
// client, the frame writer and receive buffer, and the socket login, heartbeat and request
// models, joined by a small link that stands where the socket manager will.
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "chat/connection/frame/VImDataBuffer.h"
#include "chat/connection/frame/VLockImMsgEncoding.h"
#include "chat/connection/socket/AuthModel.h"
#include "chat/connection/socket/HeartBeateModel.h"
#include "chat/connection/socket/ProtoOpDic.h"
#include "chat/connection/socket/VImMsgBase.h"
#include "chat/connection/tcp/AsyncTCPClient.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "client/v2/dto/message/model/message_model.pb.h"
#include "client/v2/dto/protocol.pb.h"
#include "client/v2/dto/tcp.pb.h"
#include "engine/core/Clock.h"
#include "tools/chatd/realtime/ChatdRealtimeServer.h"

using namespace vorn;
using namespace vorn::chat;
using namespace std::chrono_literals;
namespace dto = zezedu::client::v2::dto;

namespace {

// Used on both sides: the server's options and each frame and login the tests send.
constexpr const char* kProduct = "10001";

// Receives into the buffer, cuts frames, runs the handler registered under "rep:seq"; writes
// the models' frames through the client. Handlers run on the client's I/O thread.
class TestLink : public CsdkSocketModelHost {
public:
    // The three callbacks are attached before Connect opens the socket, so the first connect note
    // and the first bytes already find their receivers.
    explicit TestLink(int port) : client_("127.0.0.1", port, true, false) {
        client_.OnBinaryDataAvailable.Add(
            [this](const std::vector<uint8_t>& chunk) { Receive(chunk); });
        client_.OnSocketReceiveError.Add([this](const std::string&, const AsyncTcpError& e) {
            Note("receive error: " + e.message);
        });
        client_.OnSocketConnect.Add(
            [this](const std::string&, const std::string&) { Note("connected"); });
    }
    ~TestLink() override { client_.Disconnect(); }

    // Connect itself reports nothing here; success is read from the "connected" note. Notes are
    // never removed, so after one success a later call would return true at once, whatever the new
    // attempt does.
    bool Connect() {
        client_.Connect();
        return WaitFor([](const auto& notes) {
            return std::count(notes.begin(), notes.end(), "connected") > 0;
        });
    }

    // The predicate runs with mutex_ held, so it must read only the notes it is given: calling
    // Note or Count from it would lock the same mutex twice. Since notes only accumulate,
    // something that happened before the wait still counts. False means 20 seconds passed without
    // a match.
    bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& ready) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return ready(notes_); });
    }
    void Note(std::string note) {
        {
            std::lock_guard lock(mutex_);
            notes_.push_back(std::move(note));
        }
        changed_.notify_all();
    }
    size_t Count(const std::string& note) {
        std::lock_guard lock(mutex_);
        return std::count(notes_.begin(), notes_.end(), note);
    }

    bool gzip = false;
    std::atomic<int> tokenClears{0};

    bool IsPassAuth() const override { return passAuth_.load(); }
    void SetPassAuth(bool passed) override { passAuth_.store(passed); }
    // There is no token here to drop; the call is counted so that a test can check that a refused
    // login asked for it.
    void ClearToken() override {
        ++tokenClears;
        passAuth_.store(false);
    }
    bool IsSendDebug() const override { return false; }
    bool IsSocketDebug() const override { return false; }
    bool UseGZip() const override { return gzip; }
    void AddHandler(const std::string& key, const VImMsgHandler& handler) override {
        std::lock_guard lock(mutex_);
        handlers_[key].push_back(handler);
    }
    // Removes each handler equal to the given one. The key itself stays, with a possibly empty
    // list, which Receive treats as nobody waiting.
    void RemoveHandler(const std::string& key, const VImMsgHandler& handler) override {
        std::lock_guard lock(mutex_);
        std::erase(handlers_[key], handler);
    }
    // Ok says only that the frame was handed to the client. A frame that gets lost shows up later,
    // as a WaitFor that times out.
    Result<void> SendMsgPb(const IVImMsg& model, const google::protobuf::Message& body) override {
        const std::string bytes = body.SerializeAsString();
        client_.Send(VLockImMsgEncoding::Encode(
            VImMsgProto(0, model.OpType(), model.Seq(), kProduct,
                        std::vector<uint8_t>(bytes.begin(), bytes.end()))));
        return Ok();
    }
    Result<void> SendImMessage(const OpModel&) override {
        return Result<void>::Fail(-99, "unused");
    }
    // Runs the job inline on the caller's thread, so it has finished when this returns.
    void RunAsync(std::function<void()> job) override { job(); }

private:
    // A chunk need not match a frame: it may end inside one or carry several. The loop therefore
    // cuts until the buffer has no whole frame left and keeps the rest for the next chunk. After a
    // cut error it goes on with the next frame unless the buffer reports itself broken.
    void Receive(const std::vector<uint8_t>& chunk) {
        buffer_.AddBuffer(chunk);
        VImSocketData frame;
        while (true) {
            auto cut = buffer_.GetData(frame);
            if (!cut.ok()) {
                Note("cut error");
                if (buffer_.Broken()) return;
                continue;
            }
            if (!*cut) return;
            // The frame carries only the reply code, and the request's op is taken as one less:
            // the room join's reply 19 gives op 18, the push 1000 gives op 999. Codes registered
            // in the dictionary have to follow the same rule.
            auto message = std::make_shared<VImMsgBase>(frame.Rep - 1, frame.Rep, frame.Seq);
            message->Data(frame.Data);
            if (!ProtoOpDic::Instance().ContainByOpId(message->OpType())) {
                Note("not accepted " + std::to_string(frame.Rep));
                continue;
            }
            const std::string key = VImMsgKey(frame.Rep, frame.Seq);
            std::vector<VImMsgHandler> handlers;
            {
                // The list is copied and the lock released before any handler runs. Handlers call
                // Note and postBack, which take mutex_ themselves and would deadlock under it.
                std::lock_guard lock(mutex_);
                handlers = handlers_[key];
            }
            // Finishing a message drops every handler under its key, so a reply is handled once.
            // Defend leaves them registered, which pushes need because they arrive repeatedly
            // under one key. Erasing does not disturb the loop below, which walks the copy.
            auto postBack = [this](int32_t, int32_t rep, int32_t seq, VImMsgPostType kind) {
                if (kind == VImMsgPostType::Defend) return;
                std::lock_guard lock(mutex_);
                handlers_.erase(VImMsgKey(rep, seq));
            };
            for (const auto& h : handlers) h(message, postBack);
        }
    }

    VImDataBuffer buffer_;  // the client's I/O thread only
    std::atomic<bool> passAuth_{false};
    // Guards notes_ and handlers_, which the test thread and the I/O thread both touch.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> notes_;
    std::map<std::string, std::vector<VImMsgHandler>> handlers_;
    AsyncTCPClient client_;  // last: its thread, which calls into the members above, ends first
};

// A room join as a request model: protobuf body, enveloped reply.
class RoomJoin : public BizModel {
public:
    RoomJoin(std::string room, TestLink& link) : room_(std::move(room)), link_(link) {}
    // Must stay one below RepCode, because Receive derives the op from the reply code.
    int32_t OpCode() const override { return 18; }
    int32_t RepCode() const override { return 19; }
    VImMsgHandler OnVImMsg() override { return BindReply(&RoomJoin::OnReply); }
    std::unique_ptr<google::protobuf::Message> OnPbUp() const override {
        auto join = std::make_unique<dto::RoomJoinRequest>();
        join->set_roomid(room_);
        return join;
    }
    // The code is stored before the note is written, so a test woken by "joined" reads the final
    // value. It is -1 when no envelope could be parsed, while 0 means no reply has been handled
    // yet.
    void OnReply(const VImMsgPtr& m, const VImMsgPostBack& p) {
        dto::RoomJoinResponse reply;
        auto envelope = ParsePbDebug(reply, m, p);
        code = envelope ? envelope->code() : -1;
        link_.Note("joined");
    }
    std::atomic<int32_t> code{0};

private:
    std::string room_;
    TestLink& link_;
};

struct ConnEvent {
    CsdkChatCode code;
    int32_t seq;
    std::string text;
};

class RealtimeChatdTest : public ::testing::Test {
protected:
    // The server starts first because the link needs its port. The listener comes last because it
    // writes its note through the link.
    void SetUp() override {
        chatd::ChatdRealtimeOptions options;
        options.productId = kProduct;
        options.clock = clock;
        server = std::make_unique<chatd::ChatdRealtimeServer>(
            options,
            [](std::string_view, std::string_view token) -> std::optional<chatd::RealtimeLogin> {
                // The token alone decides: "good-token" logs in as u1, the uid the tests push to
                // and close, and anything else is refused.
                if (token != "good-token") return std::nullopt;
                return chatd::RealtimeLogin{"u1", "s1", "r1"};
            });
        ASSERT_TRUE(server->Start().ok());
        link = std::make_shared<TestLink>(server->Port());
        CsdkSocketModelHost::SetCurrent(link);
        VCEventCenter::Instance()->AddHandle(VCEventKeys::RealtimeConnHandler, listener);
    }
    // The listener goes first, since it dereferences link, which is emptied below.
    void TearDown() override {
        VCEventCenter::Instance()->RemoveHandle(VCEventKeys::RealtimeConnHandler, listener);
        CsdkSocketModelHost::SetCurrent(nullptr);
        link.reset();
        server.reset();
    }

    // Sends one login and returns the newest event. The earlier answers are counted first, so an
    // old one cannot end the wait: with two answers noted, the third login waits for a third note.
    // If nothing ever arrived, the result is a zeroed event beside the failed expectation.
    ConnEvent Login(const std::string& token, int32_t seq) {
        const size_t before = link->Count("login answered");
        auto login = std::make_shared<AuthModel>(kProduct, "s1", token, "0");
        login->Send(seq);
        EXPECT_TRUE(link->WaitFor([&](const auto& n) {
            return size_t(std::count(n.begin(), n.end(), "login answered")) > before;
        }));
        std::lock_guard lock(eventsMutex);
        return events.empty() ? ConnEvent{} : events.back();
    }

    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<chatd::ChatdRealtimeServer> server;
    std::shared_ptr<TestLink> link;
    std::mutex eventsMutex;
    std::vector<ConnEvent> events;
    // Stores the event before writing the note, so Login finds it once woken. eventsMutex is
    // released first, so it is never held together with the link's mutex.
    Delegate<CsdkChatCode, int32_t, std::string> listener{
        [this](const CsdkChatCode& c, const int32_t& s, const std::string& t) {
            {
                std::lock_guard lock(eventsMutex);
                events.push_back({c, s, t});
            }
            link->Note("login answered");
        }};
};

}  // namespace

// Three logins over one connection: a refused token, a good token answered with a forced error,
// and a pass. Only the refusal's text reaches the listener as sent; for 2001 the server's "busy"
// gives way to a fixed text.
TEST_F(RealtimeChatdTest, LoginPassesAndIsRefused) {
    ASSERT_TRUE(link->Connect());
    auto refused = Login("stale-token", 0);
    EXPECT_EQ(refused.code, CsdkChatCode::CODE_NONE_ACCESS);
    EXPECT_EQ(refused.seq, 0);
    EXPECT_EQ(refused.text, "auth token invalid");
    EXPECT_FALSE(link->IsPassAuth());
    EXPECT_EQ(link->tokenClears.load(), 1);

    server->ForceLoginReply(std::make_pair(2001, std::string("busy")));
    auto other = Login("good-token", 1);
    EXPECT_EQ(other.code, CsdkChatCode::CODE_AUTH_NOT_PASS);
    EXPECT_EQ(other.text, "not pass auth");
    // Lifts the forced answer, so the next login is judged by its token again.
    server->ForceLoginReply(std::nullopt);

    auto passed = Login("good-token", 2);
    EXPECT_EQ(passed.code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(passed.seq, 2);
    EXPECT_EQ(passed.text, "pass auth");
    EXPECT_TRUE(link->IsPassAuth());
    EXPECT_TRUE(
        server->WaitFor([](const chatd::RealtimeStats& s) { return s.authenticated == 1; }));

    // Now a request model may go: its op is accepted and its reply handled.
    auto join = std::make_shared<RoomJoin>("room-1", *link);
    // With sequence 7 the reply, code 19, is looked up under the key for 19 and 7.
    join->Send(7);
    ASSERT_TRUE(
        link->WaitFor([](const auto& n) { return std::count(n.begin(), n.end(), "joined") > 0; }));
    EXPECT_EQ(join->code.load(), 2000);
}

TEST_F(RealtimeChatdTest, HeartbeatsAreAnsweredWithTheServerClock) {
    ASSERT_TRUE(link->Connect());
    ASSERT_EQ(Login("good-token", 0).code, CsdkChatCode::CODE_SUCCEED);
    for (int32_t seq : {1, 2, 3}) {
        // Moving the clock before each ping gives every round its own expected time, so an answer
        // carrying an earlier round's time would fail.
        clock->AdvanceMs(8000);
        // Receive drops a frame whose op is not registered; the answer's code 3 maps to op 2.
        ProtoOpDic::Instance().AddProtoOpType<HeartBeateModel>(2);
        auto ping = std::make_shared<HeartBeateModel>();
        ping->Seq(seq);
        std::atomic<int64_t> time{0};
        // The lambda holds ping by value, which keeps the model alive until the answer. The time
        // is stored before the note, so it is ready when the wait ends.
        link->AddHandler(VImMsgKey(3, seq),
                         VImMsgHandler([&, ping](const VImMsgPtr& m, const VImMsgPostBack& p) {
                             bool ok = false;
                             time = ping->OnHeartBeateModel(m, p, &ok).time();
                             link->Note(ok ? "pong" : "bad pong");
                         }));
        ASSERT_TRUE(link->SendMsgPb(*ping, *ping->OnPbUp()).ok());
        ASSERT_TRUE(link->WaitFor([&](const auto& n) {
            // Sequences start at 1 and each good answer adds one note, so round 3 waits for three.
            // A "bad pong" is not counted and lets the wait time out.
            return size_t(std::count(n.begin(), n.end(), "pong")) == size_t(seq);
        }));
        EXPECT_EQ(time.load(), clock->UtcNowMs());
    }
}

TEST_F(RealtimeChatdTest, EachPushKindIsDecodedPlainAndCompressed) {
    ASSERT_TRUE(link->Connect());
    link->gzip = true;  // the login asks for compression: pushes come as version-2 gzip
    ASSERT_EQ(Login("good-token", 0).code, CsdkChatCode::CODE_SUCCEED);

    dto::message::model::Notify notify;
    notify.set_eventtype("VTE:RSFriendAdded");
    notify.set_data(R"({"fromUser":{"uid":"u2"}})");
    dto::Command command;
    command.set_command("VTC:KickOff");
    dto::message::model::MessageRemind remind;
    remind.set_sessionid("0:u2");
    dto::message::model::MessagePackage package;
    package.set_sessionid("0:u2");
    package.add_list()->set_content(std::string(4000, 'z'));
    const std::vector<std::pair<int32_t, const google::protobuf::Message*>> pushes = {
        {1000, &notify}, {1002, &command}, {1003, &remind}, {1005, &package}};

    std::mutex m;
    std::map<int32_t, std::vector<std::string>> received;
    for (auto [op, message] : pushes) {
        // Registers op 999 for push 1000 and so on, so that Receive accepts the frame. It asks
        // only whether the op is present, so int serves as the type.
        ProtoOpDic::Instance().AddProtoOpType<int>(op - 1);
        link->AddHandler(
            VImMsgKey(op, 0), VImMsgHandler([&, op](const VImMsgPtr& msg, const VImMsgPostBack& p) {
                {
                    std::lock_guard lock(m);
                    const auto& d = msg->Data();
                    received[op].emplace_back(d ? std::string(d->begin(), d->end()) : "");
                }
                // Without Defend the first push would remove the handler, and the second form of
                // the same kind would find none.
                p(msg->OpType(), msg->RepType(), msg->Seq(), VImMsgPostType::Defend);
                link->Note("push");
            }));
    }
    // Two forms of four kinds make the eight notes awaited below. Each handler stores its body
    // before noting, so all eight bodies are in place by then.
    for (auto form : {chatd::RealtimeFrameForm::Negotiated, chatd::RealtimeFrameForm::Plain})
        for (auto [op, message] : pushes) server->Push("u1", op, *message, form);
    ASSERT_TRUE(
        link->WaitFor([](const auto& n) { return std::count(n.begin(), n.end(), "push") == 8; }));

    std::lock_guard lock(m);
    for (auto [op, message] : pushes) {
        ASSERT_EQ(received[op].size(), 2u) << op;
        for (const auto& body : received[op]) {
            // New gives an empty message of the same concrete type, which the caller owns. A body
            // that arrived empty would still parse, so the comparison of serialized forms is what
            // catches it.
            std::unique_ptr<google::protobuf::Message> decoded(message->New());
            ASSERT_TRUE(decoded->ParseFromString(body)) << op;
            EXPECT_EQ(decoded->SerializeAsString(), message->SerializeAsString()) << op;
        }
    }
    EXPECT_EQ(link->Count("cut error"), 0u);
}

TEST_F(RealtimeChatdTest, TheServerClosingTheLinkIsReportedOnce) {
    ASSERT_TRUE(link->Connect());
    ASSERT_EQ(Login("good-token", 0).code, CsdkChatCode::CODE_SUCCEED);
    server->Close("u1");
    ASSERT_TRUE(link->WaitFor([](const auto& n) {
        return std::count(n.begin(), n.end(), "receive error: closed by peer") > 0;
    }));
    EXPECT_TRUE(server->WaitFor([](const chatd::RealtimeStats& s) { return s.open == 0; }));
    // Waiting for the server's open count first leaves a second report some time to arrive before
    // the exact count is checked.
    EXPECT_EQ(link->Count("receive error: closed by peer"), 1u);
}
