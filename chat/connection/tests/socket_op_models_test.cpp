// The friend, group and room request models: their bodies, how each reply reaches its slot
// or event (and on which thread), that every request answers exactly once, and the answers
// of requests that got no reply (before the socket login, without a connection).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chat/connection/models/AcceptAddFriendOpModel.h"
#include "chat/connection/models/AddFriendOpModel.h"
#include "chat/connection/models/AddGroupMember.h"
#include "chat/connection/models/BlockFriendOpModel.h"
#include "chat/connection/models/CopySocketModel.h"
#include "chat/connection/models/CreateChatRoomOpModel.h"
#include "chat/connection/models/DelFriendOpModel.h"
#include "chat/connection/models/FriendRefusedOpModel.h"
#include "chat/connection/models/IntoGroup.h"
#include "chat/connection/models/OutGroupSocket.h"
#include "chat/connection/models/RemoveGroupMember.h"
#include "chat/connection/models/RoomJoinModel.h"
#include "chat/connection/models/RoomQuitModel.h"
#include "chat/connection/models/UnBlockFriendOpModel.h"
#include "chat/connection/realtime/CsdkChatSocketManager.h"
#include "chat/connection/socket/VImMsgBase.h"
#include "chat/connection/tests/RealtimeTestContext.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/slots/CsdkFriendDelegateProxy.h"
#include "chat/foundation/slots/CsdkGroupDelegateProxy.h"
#include "client/v2/dto/protocol.pb.h"
#include "client/v2/dto/tcp.pb.h"
#include "engine/core/Engine.h"
#include "runtime/threading/VSLoom.h"

using namespace vorn;
using namespace vorn::chat;

namespace {

using Notes = std::vector<std::string>;

// Notes hold the numeric value, so a success reads "slot 2000" and a negative code keeps its sign,
// as in "slot -194".
std::string Code(CsdkChatCode c) {
    return std::to_string(static_cast<int>(c));
}

// A reply frame as the socket manager hands it on.
VImMsgPtr Reply(int32_t rep, int32_t seq, const std::string& body) {
    // The first code is derived from the reply code: Reply(25, 1, ...) builds the message with 24,
    // 25 and sequence 1.
    auto m = std::make_shared<VImMsgBase>(rep - 1, rep, seq);
    // With an empty body Data is never called, which is how the room test gets a reply without a
    // body.
    if (!body.empty()) m->Data(std::vector<uint8_t>(body.begin(), body.end()));
    return m;
}

// msg goes between quotes unescaped and data goes in as raw JSON, so callers pass an object or the
// default null. JsonReply(2000, "", R"({"groupId":"g1"})") gives
// {"code":2000,"msg":"","data":{"groupId":"g1"}}.
std::string JsonReply(int code, const std::string& msg, const std::string& data = "null") {
    return R"({"code":)" + std::to_string(code) + R"(,"msg":")" + msg + R"(","data":)" + data + "}";
}

// Each test gets its own clock, engine, context and manager, but the delegate slots, the event
// centre and the current manager belong to the process and have to be reset around it. Handlers
// write short texts into notes and post-backs into postBacks; comparing a whole list checks
// content, order and count together.
class SocketOpModelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime::VSLoom::Initialize();
        manager->SetContext(context);
        // The tests never pass a manager to a model, so this one is installed as the current one
        // until TearDown takes it out.
        CsdkSocketModelHost::SetCurrent(manager);
        // The slots are static, so a callback left from an earlier test would otherwise still be
        // set here.
        CsdkFriendDelegateProxy::CleanDelegate();
        CsdkGroupDelegateProxy::CleanDelegate();
    }
    // Callbacks set by a test capture the fixture, so the slots must let go of them before it is
    // destroyed.
    void TearDown() override {
        CsdkSocketModelHost::SetCurrent(nullptr);
        CsdkFriendDelegateProxy::CleanDelegate();
        CsdkGroupDelegateProxy::CleanDelegate();
    }

    // Runs one engine frame, in which work queued to the main thread is carried out. The clock is
    // manual, so time moves only here, by 0.05 a call.
    void Pump() {
        clock->Advance(0.05);
        engine.RunFrame();
    }
    // The suffix makes every exact comparison a thread check too: a note raised elsewhere would
    // read "slot 3003 (off main)" and fail to match. The list has no lock, so a test that replies
    // from another thread joins it before reading.
    void Note(const std::string& n) {
        notes.push_back(n + (engine::Engine::IsMainThread() ? "" : " (off main)"));
    }
    // What each post-back asked for.
    VImMsgPostBack PostBack() {
        // Entries have the form "rep:seq kind", so "33:1 1" is reply code 33, sequence 1, kind 1.
        return [this](int32_t, int32_t rep, int32_t seq, VImMsgPostType kind) {
            postBacks.push_back(VImMsgKey(rep, seq) + " " + std::to_string(static_cast<int>(kind)));
        };
    }
    // Adds a handler and records how to remove the same delegate again. The undo entry keeps the
    // pointer and not the text, so name has to live as long as the fixture.
    template <class... A>
    void Listen(const char* name, Delegate<A...> d) {
        VCEventCenter::Instance()->AddHandle(name, d);
        undo.push_back([name, d] { VCEventCenter::Instance()->RemoveHandle(name, d); });
    }
    void ListenRefresh() {
        Listen(
            VCEventKeys::REFRESH_FRIEND_NOTIFY,
            Delegate<CsdkChatCode, std::string>(
                [this](const CsdkChatCode& c, const std::string&) { Note("refresh " + Code(c)); }));
    }
    // Runs after TearDown and before the members are destroyed. The handlers capture this and the
    // event centre outlives the fixture, so one left behind would write into a dead notes list.
    ~SocketOpModelsTest() override {
        for (auto& u : undo) u();
    }

    // Has to stay above engine, because members are built in the order of declaration and engine
    // is constructed from this clock.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine{clock};
    std::shared_ptr<test::RealtimeTestContext> context =
        std::make_shared<test::RealtimeTestContext>();
    // The second option runs a job at once on the calling thread, so work handed to it is finished
    // when the call returns.
    std::shared_ptr<CsdkChatSocketManager> manager = std::make_shared<CsdkChatSocketManager>(
        CsdkChatSocketManagerOptions{{}, [](std::function<void()> job) { job(); }});
    Notes notes;
    Notes postBacks;
    std::vector<std::function<void()>> undo;
};

}  // namespace

// The bodies are compared as exact text, so a renamed key, a changed order or a dropped empty
// value fails the test.
TEST_F(SocketOpModelsTest, JsonBodiesCarryTheModelsKeysInOrder) {
    auto add = std::make_shared<AddFriendOpModel>();
    add->toUid = "u2";
    add->from = "game";
    add->fromRoleId = "r1";
    add->toRoleId = "r2";
    auto room = std::make_shared<CreateChatRoomOpModel>();
    room->groupType = "2";
    room->customId = "c9";
    room->uids = {"u2", "u3"};
    room->groupName = "team";
    auto into = std::make_shared<IntoGroup>("c9", "2");
    auto refused = std::make_shared<FriendRefusedOpModel>();
    refused->actToken = "tok";
    refused->TargetRoleId = "r2";
    EXPECT_EQ(*add->ToJsonText(),
              R"({"toUid":"u2","from":"game","fromRoleId":"r1","toRoleId":"r2"})");
    EXPECT_EQ(*room->ToJsonText(),
              R"({"groupType":"2","customId":"c9","uids":["u2","u3"],"groupName":"team"})");
    // groupName is not set here and is still written, as an empty string.
    EXPECT_EQ(*into->ToJsonText(), R"({"customId":"c9","groupType":"2","groupName":""})");
    EXPECT_EQ(*refused->ToJsonText(), R"({"actToken":"tok","TargetRoleId":"r2"})");
    EXPECT_EQ(std::make_shared<OutGroupSocket>("c9", "2")->ToJsonText(),
              std::optional<std::string>(R"({"customId":"c9","groupType":"2"})"));
    // The room join body is a protobuf message and not JSON, so the expected bytes come from
    // serialising a request filled by hand with the same room id.
    EXPECT_EQ(RoomJoinModel("room-1").OnPbUp()->SerializeAsString(), [] {
        zezedu::client::v2::dto::RoomJoinRequest r;
        r.set_roomid("room-1");
        return r.SerializeAsString();
    }());
}

// Runs the same steps for seven models: a failure reply and a repeat of it from another thread,
// then a reply with a foreign code to a new model.
TEST_F(SocketOpModelsTest, SlotRepliesReachTheGameOnTheMainThreadOnce) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<CsdkSocketOpModel>()> make;
        CsdkResultSlot<CsdkChatCode, std::string>* slot;
        // Whether the slot is empty once its reply was delivered: true for the two group member
        // slots, false for the five friend slots.
        bool emptied;
    };
    const std::vector<Case> cases = {
        {"add friend", [] { return std::make_shared<AddFriendOpModel>(); },
         &CsdkFriendDelegateProxy::ONAddFriendOp, false},
        {"block", [] { return std::make_shared<BlockFriendOpModel>(); },
         &CsdkFriendDelegateProxy::ONBlockFriendOp, false},
        {"unblock", [] { return std::make_shared<UnBlockFriendOpModel>(); },
         &CsdkFriendDelegateProxy::ONUnBlockFriendOp, false},
        {"delete friend", [] { return std::make_shared<DelFriendOpModel>(); },
         &CsdkFriendDelegateProxy::ONDelFriendOp, false},
        {"refuse friend", [] { return std::make_shared<FriendRefusedOpModel>(); },
         &CsdkFriendDelegateProxy::ONRefusedAddFriendOp, false},
        {"add members", [] { return std::make_shared<AddGroupMember>(); },
         &CsdkGroupDelegateProxy::ONGroupAddMembers, true},
        {"remove member", [] { return std::make_shared<RemoveGroupMember>(); },
         &CsdkGroupDelegateProxy::ONGroupRemoveMembers, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes.clear();
        postBacks.clear();
        c.slot->Set(
            [this](const CsdkChatCode& code, const std::string&) { Note("slot " + Code(code)); });
        auto model = c.make();
        const int32_t rep = model->RepCode();
        // Stands in for the receive thread. It is joined before anything is read, so the unlocked
        // lists are not touched from two threads at once.
        std::thread([&] {
            model->OnVImMsg()(Reply(rep, 4, JsonReply(3003, "no")), PostBack());
            // A second reply under the same key answers nobody.
            model->OnVImMsg()(Reply(rep, 4, JsonReply(2000, "late")), PostBack());
        }).join();
        EXPECT_TRUE(notes.empty()) << "queued to the main thread";
        Pump();
        // One entry only: the later 2000 under the same key left no note.
        EXPECT_EQ(notes, Notes{"slot 3003"});
        ASSERT_FALSE(postBacks.empty());
        // Only the first post-back is pinned here; what the repeated reply posts back is left
        // open.
        EXPECT_EQ(postBacks.front(), VImMsgKey(rep, 4) + " 1") << "released with Success";
        EXPECT_EQ(c.slot->IsEmpty(), c.emptied);

        // A reply of another op.
        notes.clear();
        // Two of the slots were emptied by the first reply, so the callback is set again for each
        // case.
        c.slot->Set(
            [this](const CsdkChatCode& code, const std::string&) { Note("slot " + Code(code)); });
        model = c.make();
        // Adding 2 makes the frame's code differ from the model's own RepCode. The body says 2000,
        // yet the slot hears -194, so the mismatch wins over the body.
        model->OnVImMsg()(Reply(rep + 2, 4, JsonReply(2000, "x")), PostBack());
        Pump();
        EXPECT_EQ(notes, Notes{"slot -194"});
    }
}

// A success raises two events and then calls the slot, in that order, and a failure calls only the
// slot. The slot is emptied by the success alone.
TEST_F(SocketOpModelsTest, AnAcceptedApplicationRefreshesBeforeTheCallbackAndEmptiesTheSlot) {
    Listen(VCEventKeys::REFRESH_DELETE_FRIEND_MSG_NOTIFY,
           Delegate<CsdkChatCode, std::string, std::string, std::string>(
               [this](const CsdkChatCode& c, const std::string&, const std::string& token,
                      const std::string& role) {
                   Note("delete-msg " + Code(c) + " " + token + " " + role);
               }));
    ListenRefresh();
    auto& slot = CsdkFriendDelegateProxy::ONAcceptAddFriendOp;
    slot.Set([this](const CsdkChatCode& c, const std::string&) { Note("slot " + Code(c)); });

    auto refused = std::make_shared<AcceptAddFriendOpModel>();
    refused->OnVImMsg()(Reply(25, 1, JsonReply(3004, "gone")), PostBack());
    Pump();
    // Both events have listeners by now, so this single note also shows that a refusal raises
    // neither.
    EXPECT_EQ(notes, Notes{"slot 3004"});
    EXPECT_FALSE(slot.IsEmpty()) << "a failure leaves the slot set";

    notes.clear();
    auto accepted = std::make_shared<AcceptAddFriendOpModel>();
    // The token and role in the delete event come from the request: the reply's data is null and
    // the note still ends in "act-1 r2".
    accepted->actToken = "act-1";
    accepted->toRoleId = "r2";
    accepted->OnVImMsg()(Reply(25, 2, JsonReply(2000, "ok")), PostBack());
    Pump();
    EXPECT_EQ(notes, (Notes{"delete-msg 2000 act-1 r2", "refresh 2000", "slot 2000"}));
    EXPECT_TRUE(slot.IsEmpty());

    notes.clear();
    // This model is made while the slot is empty, yet both events are raised. Its token and role
    // are unset, which gives the two trailing spaces in "delete-msg 2000  ". The test drops its
    // pointer before Pump, so delivery does not rely on the caller keeping the model.
    std::make_shared<AcceptAddFriendOpModel>()->OnVImMsg()(Reply(25, 3, JsonReply(2000, "ok")),
                                                           PostBack());
    Pump();
    EXPECT_EQ(notes, (Notes{"delete-msg 2000  ", "refresh 2000"})) << "the slot reports to nobody";
}

TEST_F(SocketOpModelsTest, EachAcceptAnswersTheCallbackItWasMadeWithOnce) {
    auto& slot = CsdkFriendDelegateProxy::ONAcceptAddFriendOp;
    // The name goes into each note, so the list shows which callback was answered and not only
    // with which code.
    auto callback = [this](const std::string& who) {
        return CsdkFriendDelegateProxy::AcceptAddFriendOp(
            [this, who](const CsdkChatCode& c, const std::string&) { Note(who + " " + Code(c)); });
    };
    // A is refused; the game sets B for its next accept, which succeeds.
    slot.Set(callback("A"));
    std::make_shared<AcceptAddFriendOpModel>()->OnVImMsg()(Reply(25, 1, JsonReply(3004, "gone")),
                                                           PostBack());
    Pump();
    // The refusal left A in the slot, so B replaces it here. The second accept is made after this
    // and notes only "B 2000", with no further note for A.
    slot.Set(callback("B"));
    std::make_shared<AcceptAddFriendOpModel>()->OnVImMsg()(Reply(25, 2, JsonReply(2000, "ok")),
                                                           PostBack());
    Pump();
    EXPECT_EQ(notes, (Notes{"A 3004", "B 2000"}));
    EXPECT_TRUE(slot.IsEmpty());

    // Two accepts made with one callback that stays set after a refusal each hear their own.
    notes.clear();
    slot.Set(callback("C"));
    // Both models are made before either reply arrives, so the success emptying the slot must not
    // cost the refused one its answer.
    auto refused = std::make_shared<AcceptAddFriendOpModel>();
    auto accepted = std::make_shared<AcceptAddFriendOpModel>();
    refused->OnVImMsg()(Reply(25, 3, JsonReply(3004, "gone")), PostBack());
    accepted->OnVImMsg()(Reply(25, 4, JsonReply(2000, "ok")), PostBack());
    Pump();
    EXPECT_EQ(notes, (Notes{"C 3004", "C 2000"}));

    // A request made before the slots were cleaned (uninit, quit) answers no one.
    notes.clear();
    slot.Set(callback("D"));
    auto late = std::make_shared<AcceptAddFriendOpModel>();
    // Falls between making the model and its reply, so a callback remembered by the model must not
    // be called after the slots were cleaned.
    CsdkFriendDelegateProxy::CleanDelegate();
    late->OnVImMsg()(Reply(25, 5, JsonReply(3004, "gone")), PostBack());
    Pump();
    EXPECT_TRUE(notes.empty());
}

// Join and quit replies are reported by events inside OnVImMsg, while the created room goes
// through a slot and needs a frame.
TEST_F(SocketOpModelsTest, GroupRepliesRaiseTheirEventsOnTheReceiveThread) {
    Listen(VCEventKeys::CsdkChatConnectOp_OpGroupJoinReply,
           Delegate<CsdkChatCode, std::shared_ptr<CsdkChatGroupIntoResp>, std::string>(
               [this](const CsdkChatCode& c, const std::shared_ptr<CsdkChatGroupIntoResp>& g,
                      const std::string&) {
                   // The group pointer can be null, so it is checked before groupId is read and
                   // noted as "none".
                   Note("join " + Code(c) + " " + (g ? g->groupId : "none"));
               }));
    Listen(
        VCEventKeys::CsdkChatConnectOp_OpGroupQuitReply,
        Delegate<CsdkChatCode, std::shared_ptr<CsdkChatGroupOutResp>, std::string>(
            [this](const CsdkChatCode& c, const std::shared_ptr<CsdkChatGroupOutResp>& g,
                   const std::string&) { Note("quit " + Code(c) + " " + (g ? g->uid : "none")); }));
    ListenRefresh();

    std::make_shared<IntoGroup>("c1", "2")->OnVImMsg()(
        Reply(33, 1, JsonReply(2000, "", R"({"groupId":"g1"})")), PostBack());
    // This reply has a failure code and null data, so the listener gets no group object.
    std::make_shared<OutGroupSocket>("c1", "2")->OnVImMsg()(Reply(41, 2, JsonReply(4005, "not in")),
                                                            PostBack());
    // No Pump has run yet, so the events were raised directly by the calls above. The refresh
    // follows its event with the same code, after the failed quit as well.
    EXPECT_EQ(notes, (Notes{"join 2000 g1", "refresh 2000", "quit 4005 none", "refresh 4005"}));
    EXPECT_EQ(postBacks, (Notes{"33:1 1", "41:2 1"}));

    // A created room is handed over only with 2000.
    notes.clear();
    CsdkGroupDelegateProxy::ONCreateChatRoomOp.Set(
        [this](const CsdkChatCode& c, const std::string&,
               const std::shared_ptr<CsdkChatGroupIntoResp>& g) {
            Note("created " + Code(c) + " " + (g ? g->groupId : "none"));
        });
    // The failure carries a group in its data on purpose: the slot must still get "none" and not
    // g2.
    std::make_shared<CreateChatRoomOpModel>()->OnVImMsg()(
        Reply(31, 3, JsonReply(4001, "full", R"({"groupId":"g2"})")), PostBack());
    std::make_shared<CreateChatRoomOpModel>()->OnVImMsg()(
        Reply(31, 4, JsonReply(2000, "", R"({"groupId":"g3"})")), PostBack());
    // The slot is called on the main thread, so its two notes appear only after a frame.
    Pump();
    EXPECT_EQ(notes, (Notes{"created 4001 none", "created 2000 g3"}));
}

// Room replies carry a protobuf result, not JSON, and the join event is raised without a frame
// being run.
TEST_F(SocketOpModelsTest, RoomRepliesAndTheirFailures) {
    Listen(VCEventKeys::RT_RoomJoin,
           Delegate<CsdkChatCode, std::string, std::string>(
               [this](const CsdkChatCode& c, const std::string& msg, const std::string& room) {
                   Note("room " + Code(c) + " " + msg + " " + room);
               }));
    // Without a body there is no code to read, so the listener gets -195. The room id still
    // arrives, because it comes from the request.
    std::make_shared<RoomJoinModel>("room-1")->OnVImMsg()(Reply(19, 1, ""), PostBack());
    zezedu::client::v2::dto::APIResult ok;
    ok.set_code(2000);
    std::make_shared<RoomJoinModel>("room-2")->OnVImMsg()(Reply(19, 2, ok.SerializeAsString()),
                                                          PostBack());
    // A quit raises nothing whatever its code; it only releases its entry.
    zezedu::client::v2::dto::APIResult refused;
    refused.set_code(4002);
    std::make_shared<RoomQuitModel>("room-2")->OnVImMsg()(Reply(21, 3, refused.SerializeAsString()),
                                                          PostBack());
    std::make_shared<CopySocketModel>()->OnVImMsg()(Reply(1, 4, ok.SerializeAsString()),
                                                    PostBack());
    // The result has no message set, which leaves two spaces between 2000 and room-2. The quit and
    // the CopySocketModel reply add no note.
    EXPECT_EQ(notes, (Notes{"room -195 resp body ise empty room-1", "room 2000  room-2"}));
    EXPECT_EQ(postBacks.back(), "1:4 1");
    // The 4002 in the body does not change the post-back: the entry is released once, with kind 1.
    EXPECT_EQ(std::count(postBacks.begin(), postBacks.end(), "21:3 1"), 1);
}

// Covers four ways for Send to end without a reply: no login, a request already answered, no
// connection and a failing encryption. The answer takes the route a reply would take, event or
// slot.
TEST_F(SocketOpModelsTest, ARequestThatCannotGoAnswersOnceThroughItsOwnSlotOrEvent) {
    Listen(VCEventKeys::RT_RoomJoin,
           Delegate<CsdkChatCode, std::string, std::string>(
               [this](const CsdkChatCode& c, const std::string& msg, const std::string& room) {
                   Note("room " + Code(c) + " " + msg + " " + room);
               }));
    Listen(VCEventKeys::CsdkChatConnectOp_OpGroupJoinReply,
           Delegate<CsdkChatCode, std::shared_ptr<CsdkChatGroupIntoResp>, std::string>(
               [this](const CsdkChatCode& c, const std::shared_ptr<CsdkChatGroupIntoResp>& g,
                      const std::string&) {
                   Note("join " + Code(c) + " " + (g ? "group" : "none"));
               }));
    CsdkFriendDelegateProxy::ONBlockFriendOp.Set(
        [this](const CsdkChatCode& c, const std::string& msg) {
            Note("block " + Code(c) + " " + msg);
        });

    // Before the socket login passed: -92, through the model's own answer only.
    std::make_shared<RoomJoinModel>("room-1")->Send(1);
    std::make_shared<IntoGroup>("c1", "2")->Send(2);
    // Kept in a variable because the same request is sent twice, the second time to show that
    // Answered blocks another answer.
    auto block = std::make_shared<BlockFriendOpModel>();
    block->Send(3);
    Pump();
    EXPECT_EQ(notes,
              (Notes{"room -92 not pass auth room-1", "join -92 none", "block -92 not pass auth"}));
    EXPECT_TRUE(block->Answered());
    // The same request answers once, however it fails afterwards.
    block->Send(4);
    Pump();
    // Still the three notes from before; the second Send of block added none.
    EXPECT_EQ(notes.size(), 3u);

    // Logged in, but without a connection: -196; a body that cannot be encrypted: -99.
    notes.clear();
    context->PassAuth();
    std::make_shared<RoomJoinModel>("room-2")->Send(5);
    // Set after the room request, so only the next one is affected. It hears -99 although there is
    // still no connection, so encryption fails before the missing connection is noticed.
    context->encryptFails = true;
    std::make_shared<BlockFriendOpModel>()->Send(6);
    Pump();
    // Stops the test when a note is missing, since the next lines index the list.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "room -196 the realtime connection is not open room-2");
    // Only the beginning is compared, which leaves the wording of the encryption error open.
    EXPECT_EQ(notes[1].rfind("block -99 ", 0), 0u) << notes[1];
    // None of the failed requests may leave a handler entry waiting for a reply that cannot come.
    EXPECT_EQ(manager->HandlerKeyCount(), 0u);
}
