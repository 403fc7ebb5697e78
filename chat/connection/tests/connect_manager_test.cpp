// The connect manager against plain loopback peers: which node it connects to and when it
// reads it again, the heartbeat frame and its handler, and how answers set (or keep) the
// server clock offset.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "chat/connection/realtime/CsdkChatConnectMrg.h"
#include "chat/connection/socket/CsdkConnTool.h"
#include "chat/connection/tests/FrameBytes.h"
#include "chat/connection/tests/LoopbackPeer.h"
#include "chat/connection/tests/RealtimeEvents.h"
#include "chat/connection/tests/RealtimeTestContext.h"
#include "client/v2/dto/protocol.pb.h"
#include "client/v2/dto/tcp.pb.h"
#include "engine/core/Clock.h"
#include "engine/testing/WaitUntil.h"
#include "runtime/text/VornDateFormatUtil.h"

using namespace vorn;
using namespace vorn::chat;
using test::Bytes;
using test::RawFrame;
namespace dto = zezedu::client::v2::dto;

namespace {

uint32_t BE32(const Bytes& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}

Bytes Pong(int32_t seq, int32_t code, int64_t time) {
    dto::HeartbeatResponse pong;
    pong.set_time(time);
    dto::APIResult result;
    result.set_code(code);
    result.set_data(pong.SerializeAsString());
    return RawFrame().Op(3).Seq(seq).Body(test::ToBytes(result.SerializeAsString())).Build();
}

class ConnectManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime::VornDateFormatUtil::SetClock(clock);
        context->port = first.Port();
        context->PassAuth();  // no socket login frame on connect
        connect = std::make_shared<CsdkChatConnectMrg>(context, [this] { return socket; });
    }
    void TearDown() override {
        connect->DisConnectRealtime();
        CsdkSocketModelHost::SetCurrent(nullptr);
        runtime::VornDateFormatUtil::SetClock(nullptr);
    }
    void ConnectAndWait(size_t statusCount) {
        context->PassAuth();
        connect->Connect();
        ASSERT_TRUE(events.WaitCount("status 2 ", statusCount));
    }

    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    test::LoopbackPeer first;
    test::LoopbackPeer second;
    std::shared_ptr<test::RealtimeTestContext> context =
        std::make_shared<test::RealtimeTestContext>();
    std::shared_ptr<CsdkChatSocketManager> socket = std::make_shared<CsdkChatSocketManager>(
        CsdkChatSocketManagerOptions{{}, [](std::function<void()> job) { job(); }});
    std::shared_ptr<CsdkChatConnectMrg> connect;
    test::RealtimeEvents events;
};

}  // namespace

TEST_F(ConnectManagerTest, TheNodeIsReadAgainOnlyAfterADisconnect) {
    connect->DisConnectRealtime();  // never connected: nothing changes
    EXPECT_EQ(connect->SocketManager(), nullptr);
    connect->SendPing(1);  // before any connect: nothing is sent

    ConnectAndWait(1);
    ASSERT_TRUE(first.WaitFor([&] { return first.AcceptedLocked() == 1; }));
    context->port = second.Port();
    connect->Connect();  // connected: nothing happens
    connect->DisConnectRealtime();
    EXPECT_EQ(connect->SocketManager(), nullptr);
    ConnectAndWait(2);
    ASSERT_TRUE(second.WaitFor([&] { return second.AcceptedLocked() == 1; }));
    EXPECT_EQ(first.Received().size(), 0u);
}

TEST_F(ConnectManagerTest, APongIsRaisedBeforeTheOffsetChangesAndOnlyAGoodOneChangesIt) {
    ConnectAndWait(1);
    connect->SendPing(17);
    ASSERT_TRUE(first.WaitFor([&] { return first.ReceivedSizeLocked() >= 26; }));
    const Bytes ping = first.Received();
    EXPECT_EQ(BE32(ping, 0), 26u) << "an empty body";
    EXPECT_EQ(BE32(ping, 8), 2u);
    EXPECT_EQ(BE32(ping, 12), 17u);
    EXPECT_TRUE(socket->HasHandler(VImMsgKey(3, 17)));

    // The offset as each pong is raised (the answers are handled one after the other).
    std::mutex mutex;
    std::map<int32_t, int64_t> offsetAtPong;
    events.SetOnLine([&](const std::string& line) {
        if (line.rfind("pong ", 0) != 0) return;
        std::lock_guard lock(mutex);
        offsetAtPong[std::stoi(line.substr(5))] = CsdkConnTool::DifferenceValue();
    });
    auto offsetAt = [&](int32_t seq) {
        std::lock_guard lock(mutex);
        return offsetAtPong.at(seq);
    };
    CsdkConnTool::InitDifferenceValue(clock->UtcNowMs() - 111);
    first.Send(Pong(17, 2000, clock->UtcNowMs() - 5000));
    ASSERT_TRUE(events.WaitCount("pong 17", 1));
    EXPECT_EQ(offsetAt(17), 111) << "raised before the offset changes";

    // Answers that are not a well-formed 2000 are raised and release their handlers, and
    // leave the offset as it was: the good answer behind them finds it unchanged.
    for (int32_t seq : {18, 19, 20}) connect->SendPing(seq);
    first.Send(Pong(18, 2002, 1));
    first.Send(RawFrame().Op(3).Seq(19).Build());
    first.Send(Pong(20, 2000, clock->UtcNowMs() - 6000));
    ASSERT_TRUE(events.WaitCount("pong 20", 1));
    EXPECT_EQ(offsetAt(18), 5000);
    EXPECT_EQ(offsetAt(20), 5000);
    EXPECT_TRUE(vorn::testing::WaitUntil([] { return CsdkConnTool::DifferenceValue() == 6000; }));
    EXPECT_TRUE(vorn::testing::WaitUntil([&] { return socket->HandlerKeyCount() == 4; }))
        << "only the four push entries remain";
    events.SetOnLine(nullptr);
}
