#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "client/v2/dto/message/model/message_model.pb.h"
#include "client/v2/dto/protocol.pb.h"
#include "client/v2/dto/tcp.pb.h"
#include "engine/core/Clock.h"
#include "tools/chatd/realtime/ChatdRealtimeServer.h"
#include "tools/chatd/tests/RealtimeTestClient.h"

using namespace vorn;
using namespace vorn::chatd;
using vorn::chatd::test::RealtimeTestClient;
namespace dto = zezedu::client::v2::dto;

namespace {

class RealtimeServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ChatdRealtimeOptions options;
        options.clock = clock;
        server = std::make_unique<ChatdRealtimeServer>(
            options, [this](std::string_view productId, std::string_view token) {
                EXPECT_EQ(productId, "10001");
                auto it = tokens.find(std::string(token));
                return it == tokens.end() ? std::nullopt : std::optional<RealtimeLogin>(it->second);
            });
        auto address = server->Start();
        ASSERT_TRUE(address.ok()) << address.message();
        EXPECT_EQ(*address, "127.0.0.1:" + std::to_string(server->Port()));
    }

    static std::string Login(const std::string& token, bool gzip = false,
                             const std::string& productId = "10001") {
        dto::AuthRequest request;
        request.set_productid(productId);
        request.set_serverid("s1");
        request.set_token(token);
        if (gzip) (*request.mutable_option())[dto::AuthRequest::Compress] = "gzip";
        return request.SerializeAsString();
    }
    static dto::APIResult Envelope(const test::ServerFrame& f) {
        dto::APIResult r;
        EXPECT_TRUE(r.ParseFromString(f.body));
        return r;
    }

    std::map<std::string, RealtimeLogin> tokens{{"tok-1", {"u1", "s1", "r1"}}};
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<ChatdRealtimeServer> server;
};

}  // namespace

TEST_F(RealtimeServerTest, ServesLoginHeartbeatAndRoomsInOrder) {
    RealtimeTestClient client(server->Port());
    client.Send(2, 1, "");  // before the login: refused, nothing served
    auto early = client.Read();
    ASSERT_TRUE(early);
    EXPECT_EQ(early->op, 3);
    EXPECT_EQ(Envelope(*early).code(), 2007);

    client.Send(7, 0, Login("tok-1"));
    auto login = client.Read();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->op, 8);
    EXPECT_EQ(login->seq, 0);
    EXPECT_EQ(login->version, 0);
    auto envelope = Envelope(*login);
    EXPECT_EQ(envelope.code(), 2000);
    dto::AuthResponse reply;
    ASSERT_TRUE(reply.ParseFromString(envelope.data()));
    EXPECT_EQ(reply.uid(), "u1");
    EXPECT_EQ(reply.heartbeat(), 8);

    clock->AdvanceMs(1234);
    client.Send(2, 17, "");
    auto pong = client.Read();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->op, 3);
    EXPECT_EQ(pong->seq, 17);
    dto::HeartbeatResponse time;
    ASSERT_TRUE(time.ParseFromString(Envelope(*pong).data()));
    EXPECT_EQ(time.time(), clock->UtcNowMs());

    dto::RoomJoinRequest join;
    join.set_roomid("room-9");
    client.Send(18, 4, join.SerializeAsString());
    dto::RoomJoinRequest empty;
    client.Send(18, 5, empty.SerializeAsString());
    auto joined = client.Read();
    auto refused = client.Read();
    ASSERT_TRUE(joined && refused);
    EXPECT_EQ(joined->op, 19);
    EXPECT_EQ(Envelope(*joined).code(), 2000);
    EXPECT_EQ(refused->seq, 5);
    EXPECT_EQ(Envelope(*refused).code(), 2002);
    EXPECT_TRUE(server->WaitFor([](const RealtimeStats& s) {
        return s.roomsByUid.count("u1") &&
               s.roomsByUid.at("u1") == std::vector<std::string>{"room-9"};
    }));

    dto::message::model::MessagePackage package;
    package.set_sessionid("0:u2");
    server->PushToRoom("room-9", 1005, package);
    auto push = client.Read();
    ASSERT_TRUE(push);
    EXPECT_EQ(push->op, 1005);
    EXPECT_EQ(push->seq, 0);
    dto::message::model::MessagePackage got;
    ASSERT_TRUE(got.ParseFromString(push->body));
    EXPECT_EQ(got.sessionid(), "0:u2");

    dto::RoomQuitRequest quit;
    quit.set_roomid("room-9");
    client.Send(20, 6, quit.SerializeAsString());
    auto quitted = client.Read();
    ASSERT_TRUE(quitted);
    EXPECT_EQ(quitted->op, 21);
    EXPECT_EQ(Envelope(*quitted).code(), 2000);
}

TEST_F(RealtimeServerTest, RefusesLoginsItCannotCheck) {
    struct Case {
        std::string name, body;
        int32_t code;
    } cases[] = {
        {"unknown token", Login("nope"), 2007},
        {"other product", Login("tok-1", false, "other"), 2007},
        {"not an auth body", "\xff\xff", 2002},
    };
    for (const auto& c : cases) {
        RealtimeTestClient client(server->Port());
        client.Send(7, 3, c.body);
        auto reply = client.Read();
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->op, 8) << c.name;
        EXPECT_EQ(reply->seq, 3) << c.name;
        EXPECT_EQ(Envelope(*reply).code(), c.code) << c.name;
        // Still not logged in.
        client.Send(2, 4, "");
        EXPECT_EQ(Envelope(*client.Read()).code(), 2007) << c.name;
    }
    server->ForceLoginReply(std::make_pair(2008, std::string("expired")));
    RealtimeTestClient forced(server->Port());
    forced.Send(7, 0, Login("tok-1"));
    auto reply = forced.Read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(Envelope(*reply).code(), 2008);
    EXPECT_EQ(Envelope(*reply).msg(), "expired");
}

TEST_F(RealtimeServerTest, AClientFrameThatBreaksTheRulesClosesItsConnection) {
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"version 2 from a client", RealtimeTestClient::Frame(2, 1, "", "10001", 2)},
        {"header length 30", RealtimeTestClient::Frame(2, 1, "abcd", "10001", 0, 30)},
        {"another product id", RealtimeTestClient::Frame(2, 1, "", "99999")},
        {"total below 26", {0, 0, 0, 20,  0,   26,  0,   0,   0, 0, 0, 2, 0,
                            0, 0, 1, '1', '0', '0', '0', '1', 0, 0, 0, 0, 0}},
        {"past the size limit", {0, 0x20, 0, 0,   0,   26,  0,   0,   0, 0, 0, 2, 0,
                                 0, 0,    1, '1', '0', '0', '0', '1', 0, 0, 0, 0, 0}},
    };
    size_t bad = 0;
    for (const auto& c : cases) {
        RealtimeTestClient client(server->Port());
        client.Write(c.bytes);
        EXPECT_TRUE(client.Closed()) << c.name;
        ++bad;
        EXPECT_TRUE(server->WaitFor([&](const RealtimeStats& s) { return s.badFrames == bad; }))
            << c.name;
    }
    EXPECT_TRUE(server->WaitFor([](const RealtimeStats& s) { return s.open == 0; }));
}

TEST_F(RealtimeServerTest, ACompressingClientGetsVersion2GzipFrames) {
    RealtimeTestClient client(server->Port());
    client.Send(7, 0, Login("tok-1", /*gzip=*/true));
    auto login = client.Read();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->version, 2);
    EXPECT_EQ(login->headLength, 30);
    EXPECT_EQ(login->options, 1);
    EXPECT_EQ(Envelope(*login).code(), 2000);  // read through the inflated body

    dto::message::model::Notify notify;
    notify.set_eventtype("VTE:RSFriendAdded");
    notify.set_data(std::string(3000, 'x'));
    server->Push("u1", 1000, notify, RealtimeFrameForm::Negotiated);
    server->Push("u1", 1000, notify, RealtimeFrameForm::Version2);
    server->Push("u1", 1000, notify, RealtimeFrameForm::Plain);
    for (auto [version, options] : {std::pair{2, 1}, {2, 0}, {0, 0}}) {
        auto push = client.Read();
        ASSERT_TRUE(push);
        EXPECT_EQ(push->version, version);
        EXPECT_EQ(push->options, options);
        dto::message::model::Notify got;
        ASSERT_TRUE(got.ParseFromString(push->body));
        EXPECT_EQ(got.data().size(), 3000u);
        if (options == 1) {
            EXPECT_LT(push->total, 200u);  // the body went compressed
        }
    }
    server->Close("u1");
    EXPECT_TRUE(client.Closed());
}

TEST_F(RealtimeServerTest, RestartsOnTheSamePortAndServesAgain) {
    RealtimeTestClient before(server->Port());
    before.Send(7, 0, Login("tok-1"));
    ASSERT_TRUE(before.Read());
    const int port = server->Port();
    server->Stop();
    EXPECT_TRUE(before.Closed());
    EXPECT_EQ(server->Stats().open, 0u);

    ASSERT_TRUE(server->Start("127.0.0.1", port).ok());
    EXPECT_FALSE(server->Start("127.0.0.1", 0).ok()) << "already started";
    RealtimeTestClient after(port);
    after.Send(7, 0, Login("tok-1"));
    auto login = after.Read();
    ASSERT_TRUE(login);
    EXPECT_EQ(Envelope(*login).code(), 2000);
    // Counted by the server's thread as the reply goes out: the client may read it first.
    EXPECT_TRUE(server->WaitFor([](const RealtimeStats& s) { return s.authenticated == 2u; }));
}
