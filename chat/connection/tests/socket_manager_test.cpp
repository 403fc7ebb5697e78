// The socket manager against a plain loopback peer that writes raw frames: cutting and
// draining in order, replies nobody waits for, pushes, unknown ops, handlers that fail, a
// stream that cannot be cut, and what a disconnect or a new connect does to the requests
// still waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "chat/connection/realtime/CsdkChatSocketManager.h"
#include "chat/connection/socket/BizModel.h"
#include "chat/connection/socket/ProtoOpDic.h"
#include "chat/connection/tests/FrameBytes.h"
#include "chat/connection/tests/LoopbackPeer.h"
#include "chat/connection/tests/RealtimeEvents.h"
#include "chat/connection/tests/RealtimeTestContext.h"
#include "chat/connection/tests/SdkLogOn.h"
#include "client/v2/dto/message/model/message_model.pb.h"

using namespace vorn;
using namespace vorn::chat;
using namespace std::chrono_literals;
using test::Bytes;
using test::RawFrame;

namespace {

// Reply op 61 of a request op 60 that only these tests use.
constexpr int32_t kOp = 60, kRep = 61;

// A request model that records how it was answered.
class ProbeModel : public BizModel {
public:
    int32_t OpCode() const override { return kOp; }
    int32_t RepCode() const override { return kRep; }
    VImMsgHandler OnVImMsg() override { return BindReply(&ProbeModel::OnReply); }
    // The message is left empty; the tests look at how a request is answered, not at what it
    // carries.
    std::unique_ptr<google::protobuf::Message> OnPbUp() const override {
        return std::make_unique<zezedu::client::v2::dto::message::model::MessageRemind>();
    }
    // The success post-back is what ends the request; without it the manager would not be told
    // that the reply was handled.
    void OnReply(const VImMsgPtr& m, const VImMsgPostBack& p) {
        Note("reply");
        ImMsgPostBackSuccess(*m, p);
    }
    // Code and text go into one string, for example "failed -92 not pass auth", so a test can
    // compare the whole answer at once.
    void OnSendFailed(CsdkChatCode code, const std::string& text) override {
        Note("failed " + std::to_string(static_cast<int>(code)) + " " + text);
    }
    // Returns a copy, so the caller compares a fixed list while other threads may still add notes.
    std::vector<std::string> Notes() {
        std::lock_guard lock(mutex_);
        return notes_;
    }

private:
    void Note(std::string n) {
        std::lock_guard lock(mutex_);
        notes_.push_back(std::move(n));
    }
    std::mutex mutex_;
    std::vector<std::string> notes_;
};

// Holds one manager, the peer it connects to and the notes its handlers leave. Handlers run while
// the test thread waits, so the notes are shared under the mutex and the condition variable wakes
// the waiter.
class SocketManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A frame is accepted only if its op minus one is in this dictionary. Watch adds handlers
        // without a model, so op 60 has to be entered here or frames with op 61 would be dropped
        // as unknown.
        ProtoOpDic::Instance().AddProtoOpType<ProbeModel>(kOp);
        context->port = peer.Port();
        // Connects as if the socket login had passed: no login frame, the Connected status.
        context->PassAuth();
        manager->SetContext(context);
        manager->Init(context->host, context->port);
    }
    // The Watch handlers capture this, and disconnecting drops them while the fixture still
    // exists. The current model host is static, so it is reset to keep it from reaching into the
    // next test.
    void TearDown() override {
        manager->Disconnect();
        CsdkSocketModelHost::SetCurrent(nullptr);
    }

    // Waits for both ends: the client's status event and the peer's accept. Without the second
    // wait a test could send before the peer has a connection to write to. A failing ASSERT leaves
    // only this helper, not the test that called it.
    void Connect() {
        manager->SendConnect();
        ASSERT_TRUE(events.WaitCount("status 2 ", 1));
        ASSERT_TRUE(peer.WaitFor([&] { return peer.AcceptedLocked() >= 1; }));
    }

    // A handler under rep:seq that notes "<name>" each time it runs.
    void Watch(int32_t rep, int32_t seq, const std::string& name,
               VImMsgPostType postType = VImMsgPostType::Success) {
        manager->AddHandler(
            VImMsgKey(rep, seq),
            VImMsgHandler([this, name, postType](const VImMsgPtr& m, const VImMsgPostBack& p) {
                Note(name);
                // Success makes the manager remove the entry, so a watched key answers one frame;
                // another post type can be passed in to report a different outcome.
                p(m->OpType(), m->RepType(), m->Seq(), postType);
            }));
    }
    void Note(std::string n) {
        {
            std::lock_guard lock(mutex);
            notes.push_back(std::move(n));
        }
        // Notified after the lock is released, so the woken waiter can take the mutex at once.
        changed.notify_all();
    }
    // Returns false after 20 seconds. More notes than n satisfy it too, so tests that need an
    // exact list compare Notes() afterwards.
    bool WaitNotes(size_t n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return notes.size() >= n; });
    }
    std::vector<std::string> Notes() {
        std::lock_guard lock(mutex);
        return notes;
    }

    std::shared_ptr<test::RealtimeTestContext> context =
        std::make_shared<test::RealtimeTestContext>();
    test::LoopbackPeer peer;
    test::RealtimeEvents events;
    // The second option runs each job on the thread that hands it over, so no worker has to be
    // waited for.
    std::shared_ptr<CsdkChatSocketManager> manager = std::make_shared<CsdkChatSocketManager>(
        CsdkChatSocketManagerOptions{{}, [](std::function<void()> job) { job(); }});

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> notes;
};

}  // namespace

TEST_F(SocketManagerTest, FramesOfOneChunkAreHandledInOrderAndAHalfFrameWaits) {
    Connect();
    for (int32_t seq : {1, 2, 3}) Watch(kRep, seq, "reply " + std::to_string(seq));
    // Built once and cut at byte 20, so the two sends together give exactly one frame.
    const Bytes third = RawFrame().Op(kRep).Seq(3).Body(test::ToBytes("third")).Build();
    peer.Send(test::Concat({RawFrame().Op(kRep).Seq(1).Build(),
                            RawFrame().Op(kRep).Seq(2).Body(test::ToBytes("two")).Build(),
                            Bytes(third.begin(), third.begin() + 20)}));
    ASSERT_TRUE(WaitNotes(2));
    EXPECT_EQ(Notes(), (std::vector<std::string>{"reply 1", "reply 2"}));
    // The pressure counter has seen two frames; the 20 bytes of the third do not count until the
    // rest is there.
    EXPECT_EQ(context->pressure.load(), 2);

    peer.Send(Bytes(third.begin() + 20, third.end()));
    ASSERT_TRUE(WaitNotes(3));
    EXPECT_EQ(Notes().back(), "reply 3");
    // Success removed each entry.
    EXPECT_FALSE(manager->HasHandler(VImMsgKey(kRep, 1)));
}

TEST_F(SocketManagerTest, AReplyNobodyWaitsForIsDroppedAndTheRestIsHandled) {
    test::SdkLogOn log;
    Connect();
    Watch(kRep, 2, "reply 2");
    // Pushes stay registered (Defend), unlike replies.
    peer.Send(test::Concat({RawFrame().Op(kRep).Seq(9).Build(), RawFrame().Op(kRep).Seq(2).Build(),
                            RawFrame().Op(1000).Seq(0).Build(), RawFrame().Op(1000).Seq(0).Build(),
                            RawFrame().Op(1000).Seq(5).Build()}));
    // Of the five frames, 61:2 gives the one note and the two pushes with sequence number 0 give
    // the two notify events. 61:9 comes first in the chunk, so its log line is already written
    // when the note appears.
    ASSERT_TRUE(WaitNotes(1));
    ASSERT_TRUE(events.WaitCount("notify", 2));
    EXPECT_TRUE(log.Logged("handler key 61:9 action is empty, reply dropped"));
    // The push with a sequence number other than 0 finds no handler either; one more push
    // behind it shows that it has been handled.
    peer.Send(RawFrame().Op(1000).Seq(0).Build());
    ASSERT_TRUE(events.WaitCount("notify", 3));
    EXPECT_TRUE(log.Logged("handler key 1000:5 action is empty, reply dropped"));
    EXPECT_TRUE(manager->HasHandler(VImMsgKey(1000, 0)));
    EXPECT_EQ(Notes(), std::vector<std::string>{"reply 2"});
}

TEST_F(SocketManagerTest, AnOpNobodyAnnouncedIsDroppedAndLogged) {
    test::SdkLogOn log;
    Connect();
    Watch(kRep, 1, "reply 1");
    peer.Send(test::Concat({RawFrame().Op(7777).Seq(1).Body(test::ToBytes("who")).Build(),
                            RawFrame().Op(kRep).Seq(1).Build()}));
    ASSERT_TRUE(WaitNotes(1));
    // The log names the request op, which is the received op less one: 7777 gives 7776.
    EXPECT_TRUE(log.Logged("DispatchProto unknown ProtoOpDic.OpType 7776 content: who"));
    EXPECT_EQ(context->pressure.load(), 1) << "only accepted frames count";
}

TEST_F(SocketManagerTest, AFailingHandlerIsReportedAndTheNextMessageIsHandled) {
    Connect();
    manager->AddHandler(VImMsgKey(kRep, 1),
                        VImMsgHandler([](const VImMsgPtr&, const VImMsgPostBack&) {
                            throw std::runtime_error("handler broke");
                        }));
    Watch(kRep, 2, "reply 2");
    peer.Send(
        test::Concat({RawFrame().Op(kRep).Seq(1).Build(), RawFrame().Op(kRep).Seq(2).Build()}));
    // The second reply sits behind the one whose handler throws, so its note shows that the
    // exception did not stop the reading.
    ASSERT_TRUE(WaitNotes(1));
    ASSERT_TRUE(events.WaitCount("conn -195 0 handler 61:1 err:", 1));
    // The event carries the key 61:1 and the exception's own text, so the failing handler can be
    // found from the report alone.
    EXPECT_NE(events.Lines().back().find("handler broke"), std::string::npos);
}

TEST_F(SocketManagerTest, AStreamThatCannotBeCutIsReportedOnce) {
    Connect();
    Watch(kRep, 1, "reply 1");
    // A header that cannot delimit a frame; nothing after it can be read.
    peer.Send(test::Concat({RawFrame().Op(kRep).Seq(1).Build(), RawFrame().HeadLength(12).Build(),
                            RawFrame().Op(kRep).Seq(1).Build()}));
    ASSERT_TRUE(events.WaitCount("conn -195 0 receive buffer:", 1));
    // Neither another bad header nor a whole frame may bring a second report, because the stream
    // has already been given up.
    peer.Send(RawFrame().HeadLength(3).Build());
    peer.Send(RawFrame().Op(kRep).Seq(1).Build());
    ASSERT_TRUE(WaitNotes(1));
    // The link stays up; only a new connection reads again.
    manager->Disconnect();
    // Counted after the disconnect, so a second report made while closing would show up as well.
    EXPECT_EQ(events.Count("conn -195"), 1u);
    EXPECT_EQ(Notes().size(), 1u);
}

TEST_F(SocketManagerTest, ADisconnectAnswersEveryPendingRequestOnceAndDropsTheRest) {
    Connect();
    auto first = std::make_shared<ProbeModel>();
    auto second = std::make_shared<ProbeModel>();
    first->Send(1);
    second->Send(2);
    // These two are added with AddHandler, which takes no failure callback; that is why the
    // disconnect can only drop them, while the two models get an answer.
    Watch(3, 17, "pong");  // a heartbeat's handler
    Watch(8, 0, "login");  // a socket login's
    // At least 26 bytes are expected for each of the two requests. Waiting for them makes sure
    // both have been written and are really waiting for a reply when the connection closes.
    ASSERT_TRUE(peer.WaitFor([&] { return peer.ReceivedSizeLocked() >= 2 * 26; }));
    EXPECT_TRUE(manager->HasHandler(VImMsgKey(kRep, 1)));

    manager->Disconnect();
    const std::string abandoned = "failed -195 realtime connection closed before the reply";
    EXPECT_EQ(first->Notes(), std::vector<std::string>{abandoned});
    EXPECT_EQ(second->Notes(), std::vector<std::string>{abandoned});
    EXPECT_TRUE(Notes().empty()) << "heartbeat and login entries are not called";
    // The push entry goes too; it is registered again for the next connection.
    EXPECT_EQ(manager->HandlerKeyCount(), 0u);
    // The login counts for one connection only, so a request after this is refused until the login
    // has passed again.
    EXPECT_FALSE(context->IsPassAuth());
    ASSERT_TRUE(events.WaitCount("status 3 ", 1));

    // A second disconnect tells nobody again.
    manager->Disconnect();
    EXPECT_EQ(first->Notes().size(), 1u);
}

TEST_F(SocketManagerTest, ANewConnectDropsWhatTheLostConnectionLeft) {
    Connect();
    auto pending = std::make_shared<ProbeModel>();
    pending->Send(4);
    Watch(kRep, 5, "reply 5");
    // Half a frame, then the peer goes away: the rest never comes.
    const Bytes frame = RawFrame().Op(kRep).Seq(5).Body(Bytes(40, 1)).Build();
    peer.Send(Bytes(frame.begin(), frame.begin() + 30));
    // The request must have left before the peer closes, so that it is lost with the connection
    // and not refused at sending.
    ASSERT_TRUE(peer.WaitFor([&] { return peer.ReceivedSizeLocked() >= 26; }));
    peer.CloseNewest();
    ASSERT_TRUE(events.WaitCount("conn -195 0 ", 1));

    manager->SendConnect();
    // Read without waiting: the old request has to be answered by the time SendConnect returns,
    // before the new connection is up.
    EXPECT_EQ(pending->Notes(),
              std::vector<std::string>{"failed -195 realtime connection closed before the reply"});
    ASSERT_TRUE(peer.WaitFor([&] { return peer.AcceptedLocked() >= 2; }));
    // The count runs over the whole test, so the second status 2 belongs to the new connection.
    ASSERT_TRUE(events.WaitCount("status 2 ", 2));
    // The new stream starts clean: its first frame is not read as the old half frame's rest.
    Watch(kRep, 6, "reply 6");
    peer.Send(RawFrame().Op(kRep).Seq(6).Build());
    ASSERT_TRUE(WaitNotes(1));
    // No "reply 5": the handler left from the old connection was dropped without being called.
    EXPECT_EQ(Notes(), std::vector<std::string>{"reply 6"});
}

TEST_F(SocketManagerTest, AConnectWhileOneIsInFlightStartsNothing) {
    // Nothing listens: the client keeps trying.
    manager->Disconnect();
    context->port = test::LoopbackPeer::FreePort();
    // Init has to run again, because the manager was given the peer's port in SetUp.
    manager->Init(context->host, context->port);
    manager->SendConnect();
    // Shared ownership matters here: the callback can still run in TearDown's disconnect, after
    // the locals of this test are gone.
    auto abandoned = std::make_shared<std::atomic<bool>>(false);
    manager->AddRequestHandler(
        VImMsgKey(kRep, 1), VImMsgHandler([](const VImMsgPtr&, const VImMsgPostBack&) {}),
        [abandoned](CsdkChatCode, const std::string&) { *abandoned = true; });
    // A connect that started afresh would answer the waiting request as lost, as in the test
    // above. The flag staying false shows that this call left the running attempt alone.
    manager->SendConnect();
    EXPECT_FALSE(*abandoned);
    EXPECT_TRUE(manager->HasHandler(VImMsgKey(1000, 0)));
    ASSERT_TRUE(events.WaitCount("conn -198 0 ", 1)) << "the refused attempts are reported";
}

TEST_F(SocketManagerTest, WithoutAClientNothingIsWritten) {
    manager->Disconnect();
    EXPECT_FALSE(manager->HasClient());
    auto model = std::make_shared<ProbeModel>();
    model->Send(1);
    // The disconnect took the login away, and that is checked before the missing client: -92 here,
    // and -196 once the login is set again.
    EXPECT_EQ(model->Notes(), std::vector<std::string>{"failed -92 not pass auth"});
    context->PassAuth();
    model = std::make_shared<ProbeModel>();
    model->Send(2);
    EXPECT_EQ(model->Notes(),
              std::vector<std::string>{"failed -196 the realtime connection is not open"});
    // Neither refused request may leave an entry behind, since no reply could ever remove it.
    EXPECT_EQ(manager->HandlerKeyCount(), 0u);
}
