// The push handler: each push kind raised as its event with the exact argument types the
// bus matches, the order of a notify's events, what bad bodies and bad JSON data raise, the
// room join of a group another user joined the role into, and the kick-off command.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/connection/realtime/CsdkChatSocketManager.h"
#include "chat/connection/realtime/CsdkSocketDataHandler.h"
#include "chat/connection/socket/VImMsgBase.h"
#include "chat/connection/tests/RealtimeTestContext.h"
#include "chat/connection/tests/SdkLogOn.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkEventMsgData.h"
#include "chat/foundation/entities/UserConnectStatus.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/slots/CsdkRelationshipDp.h"
#include "client/v2/dto/group/event/group_event.pb.h"
#include "client/v2/dto/protocol.pb.h"
#include "client/v2/dto/relationship/event/relationship_event.pb.h"

using namespace vorn;
using namespace vorn::chat;
namespace dto = zezedu::client::v2::dto;

namespace {

using Notes = std::vector<std::string>;
using Profiles = CsdkRelationshipDp::ProfileList;

// Notes hold the numeric code, so the expected strings below read 2000 for success, -195 for
// content that did not parse and -89 for a kick-off.
std::string C(CsdkChatCode c) {
    return std::to_string(static_cast<int>(c));
}

// Builds a message as if it had come from the socket, with the request op one below the reply op:
// 1000 is paired with 999. The body is copied by length because serialized protobuf may contain
// zero bytes, and an empty body leaves the message's data unset.
VImMsgPtr Push(int32_t rep, const std::string& body) {
    auto m = std::make_shared<VImMsgBase>(rep - 1, rep, 0);
    if (!body.empty()) m->Data(std::vector<uint8_t>(body.begin(), body.end()));
    return m;
}

// The sender has all its fields filled and the receiver just two, so one record shows both how
// values are copied and what the absent ones turn into.
const char* kBoth =
    R"({"fromUser":{"uid":"u1","roleId":"r1","roleName":"Ann","gender":2,"serverId":"s1","avatarUrl":"a.png","version":7},)"
    R"("distUser":{"uid":"u2","roleId":"r2"}})";

// Calls the handler's methods directly, without a socket, and records what comes out on two sides:
// events raised on the shared event center go to notes, and the handler's answers to the socket
// layer go to postBacks. Tests compare whole lists, so an extra, missing or reordered event fails
// them.
class PushHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager->SetContext(context);
        handler = std::make_shared<CsdkSocketDataHandler>(manager, context);
        handler->AddHandlers();
        // Registered for every test, which is why most expected lists start with "notify". A list
        // without it shows that the message did not raise the general notice.
        Listen(VCEventKeys::ReveiceNotify, Delegate<>([this] { notes.push_back("notify"); }));
    }
    // The event center outlives the fixture and the delegates capture this, so one left behind
    // would write into a destroyed object. The destructor body runs while notes and the other
    // members still exist.
    ~PushHandlerTest() override {
        for (auto& u : undo) u();
    }

    // The template arguments become the delegate's type, and a handler whose types differ from the
    // raised ones is not called. A wrong type in a test therefore shows up as a missing note, not
    // as a compile error. The undo entry keeps a copy of the same delegate, since removal needs
    // both the name and the delegate.
    template <class... A>
    void Listen(const std::string& name, Delegate<A...> d) {
        VCEventCenter::Instance()->AddHandle(name, d);
        undo.push_back([name, d] { VCEventCenter::Instance()->RemoveHandle(name, d); });
    }
    // A typed event of (code, text, record) noted as "<name> <code> <what(record)>".
    template <class R>
    void ListenTyped(const std::string& name, std::function<std::string(const R&)> what) {
        // The text is appended after a bar only when it is not empty, so a success note stays
        // short and an error note shows that a reason was given.
        Listen(name,
               Delegate<CsdkChatCode, std::string, R>(
                   [this, name, what](const CsdkChatCode& c, const std::string& t, const R& r) {
                       notes.push_back(name + " " + C(c) + " " + what(r) +
                                       (t.empty() ? "" : " | " + t));
                   }));
    }
    void SysNotify(const dto::message::model::Notify& notify) {
        // System notifies are delivered under reply op 1000, which is the number that comes back
        // in postBacks.
        Deliver(Push(1000, notify.SerializeAsString()), &CsdkSocketDataHandler::OnOpSysNotify);
    }
    // Taking the method as a pointer lets one helper drive the notify, command, session and
    // reminder entry points. Tests read notes right after this returns, so they also rely on the
    // events being raised within the call.
    void Deliver(const VImMsgPtr& m,
                 void (CsdkSocketDataHandler::*method)(const VImMsgPtr&, const VImMsgPostBack&)) {
        ((*handler).*method)(m, [this](int32_t, int32_t rep, int32_t, VImMsgPostType kind) {
            postBacks.push_back(std::to_string(rep) + " " + std::to_string(static_cast<int>(kind)));
        });
    }
    // A notify can be dispatched by its event type text, by its number, or by both. The default of
    // 0 leaves the text alone in charge, and tests of the numeric path pass an empty text instead.
    static dto::message::model::Notify Notify(const std::string& eventType, const std::string& data,
                                              int32_t notifyType = 0) {
        dto::message::model::Notify n;
        n.set_eventtype(eventType);
        n.set_data(data);
        n.set_notifytype(notifyType);
        return n;
    }

    std::shared_ptr<test::RealtimeTestContext> context =
        std::make_shared<test::RealtimeTestContext>();
    std::shared_ptr<CsdkChatSocketManager> manager = std::make_shared<CsdkChatSocketManager>();
    // Stays null until SetUp, because it is built from the manager and the context declared above.
    std::shared_ptr<CsdkSocketDataHandler> handler;
    // All listeners write into this one list, so the order between different events can be checked
    // as well as their content.
    Notes notes;
    Notes postBacks;
    std::vector<std::function<void()>> undo;
};

}  // namespace

TEST_F(PushHandlerTest, AFriendAddedNotifyRaisesItsEventsInOrder) {
    // Each profile is flattened to uid, role id, name, server, gender, avatar and version
    // separated by slashes, so an empty field shows as two slashes in a row.
    Listen(VCEventKeys::REFRESH_FRIEND_NOTIFY,
           Delegate<CsdkChatCode, std::string, RelationChangedReason, Profiles>(
               [this](const CsdkChatCode& c, const std::string&, const RelationChangedReason& r,
                      const Profiles& p) {
                   std::string users;
                   for (const auto& u : p)
                       users += " " + u->uid + "/" + u->roleId + "/" + u->roleName + "/" +
                                u->serverId + "/" + std::to_string(u->gender) + "/" + u->avatarUrl +
                                "/" + std::to_string(u->version);
                   notes.push_back("refresh " + C(c) + " " + std::to_string(static_cast<int>(r)) +
                                   users);
               }));
    ListenTyped<dto::relationship::event::RSFriendAddedEvent>(
        VCEventKeys::VTE_RSFriendAdded,
        [](const auto& e) { return e.fromuser().uid() + ">" + e.distuser().uid(); });
    Listen(VCEventKeys::REFRESH_FRIEND_ADD_DELETE_PUSH_NOTIFY,
           Delegate<CsdkChatCode, std::string, std::string, std::string>(
               [this](const CsdkChatCode& c, const std::string&, const std::string& uid,
                      const std::string& role) {
                   notes.push_back("push " + C(c) + " " + uid + " " + role);
               }));

    // Both routes are used at once: the event type text raises the refresh and the typed event,
    // and 3001 adds the push event after them.
    SysNotify(Notify("VTE:RSFriendAdded", kBoth, 3001));
    // The 4 is the relation change reason. The receiver came with two fields, so it reads u2/r2
    // followed by empty texts and zeros. The sender's version 7 is not carried over, and its
    // profile ends in 0.
    EXPECT_EQ(notes, (Notes{"notify", "refresh 2000 4 u1/r1/Ann/s1/2/a.png/0 u2/r2///0//0",
                            "VTE:RSFriendAdded 2000 u1>u2", "push 2000 u1 r1"}));
    EXPECT_EQ(postBacks, Notes{"1000 3"}) << "pushes stay registered";

    // 3001 without fromUser: no push event.
    notes.clear();
    // With no event type text, neither the refresh nor the typed event is raised either, so
    // "notify" stands alone.
    SysNotify(Notify("", R"({"distUser":{"uid":"u2"}})", 3001));
    EXPECT_EQ(notes, Notes{"notify"});
}

TEST_F(PushHandlerTest, EveryTypedEventReachesAHandlerOfItsExactTypes) {
    using UserConnect = std::shared_ptr<CsdkUserConnectStatusData>;
    // The connect and disconnect events share this record type and differ in the status passed as
    // a fourth argument, which the cases below expect as 0 and 1.
    Listen(VCEventKeys::VTE_UserConnected,
           Delegate<CsdkChatCode, std::string, UserConnect, UserConnectStatus>(
               [this](const CsdkChatCode& c, const std::string&, const UserConnect& d,
                      const UserConnectStatus& s) {
                   notes.push_back("connected " + C(c) + " " + d->user->uid + " " +
                                   std::to_string(static_cast<int>(s)));
               }));
    Listen(VCEventKeys::VTE_UserDisconnected,
           Delegate<CsdkChatCode, std::string, UserConnect, UserConnectStatus>(
               [this](const CsdkChatCode& c, const std::string&, const UserConnect& d,
                      const UserConnectStatus& s) {
                   notes.push_back("disconnected " + C(c) + " " + d->user->uid + " " +
                                   std::to_string(static_cast<int>(s)));
               }));
    ListenTyped<std::shared_ptr<CsdkUserProfileChangedEventData>>(
        VCEventKeys::VTE_UserProfileChanged, [](const auto& d) { return d->uid; });
    ListenTyped<std::shared_ptr<CsdkUserStatusChangedEventData>>(
        VCEventKeys::VTE_UserStatusChanged, [](const auto& d) { return d->uid; });
    ListenTyped<std::shared_ptr<CsdkEventUserControlStatus>>(VCEventKeys::VTE_UserControlChanged,
                                                             [](const auto& d) { return d->uid; });
    ListenTyped<std::shared_ptr<UserCustomEventData>>(VCEventKeys::VTE_Custom,
                                                      [](const auto& d) { return d->content; });
    ListenTyped<std::shared_ptr<CsdkGroupProfileChangedData>>(
        VCEventKeys::VTE_GroupProfileChanged, [](const auto& d) { return d->group->groupId; });
    ListenTyped<std::shared_ptr<CsdkGroupDismissedEventData>>(
        VCEventKeys::VTE_GroupDismissed, [](const auto& d) { return d->group->groupId; });
    ListenTyped<std::shared_ptr<CsdkEventMsgData>>(VCEventKeys::VTE_RSFriendAdd,
                                                   [](const auto& d) { return d->fromUser->uid; });
    // From here on the payloads are protobuf messages passed by value, unlike the shared records
    // above. The delegate types have to follow that difference to be matched.
    ListenTyped<dto::relationship::event::RSChangedEvent>(VCEventKeys::VTE_RSChanged,
                                                          [](const auto& e) { return e.uid(); });
    // Applications and invitations arrive as the same message type, so the source number is noted
    // too. The JSON in the cases has no source: the handler fills in 2 for an application and 3
    // for an invitation.
    ListenTyped<dto::group::model::event::GroupJoinedEvent>(
        VCEventKeys::VTE_GroupJoinApply,
        [](const auto& e) { return e.group().groupid() + " " + std::to_string(e.source()); });
    ListenTyped<dto::group::model::event::GroupJoinedEvent>(
        VCEventKeys::VTE_GroupJoinInvite,
        [](const auto& e) { return e.group().groupid() + " " + std::to_string(e.source()); });
    // These two events pass the payload before the text, the reverse of ListenTyped, so they need
    // their own delegate shape. The sample argument only supplies the type E, and its value is not
    // used.
    auto groupEvent = [this](const std::string& name, auto sample) {
        using E = decltype(sample);
        Listen(name, Delegate<CsdkChatCode, E, std::string>(
                         [this, name](const CsdkChatCode& c, const E& e, const std::string&) {
                             notes.push_back(name + " " + C(c) + " " + e.group().groupid());
                         }));
    };
    groupEvent(VCEventKeys::VTE_GroupQuited, dto::group::model::event::GroupQuitedEvent());
    groupEvent(VCEventKeys::VTE_GroupMemberRemoved,
               dto::group::model::event::GroupMemberRemovedEvent());

    const std::string user = R"({"user":{"uid":"u5"}})";
    const std::string group = R"({"user":{"uid":"u5"},"group":{"groupId":"g5"}})";
    struct Case {
        std::string type, data, expected;
    };
    // Each row gives the event type, the JSON data and the one note it should cause. The data is
    // cut down to the fields the listeners print.
    const std::vector<Case> cases = {
        {"VTE:UserConnected", user, "connected 2000 u5 0"},
        {"VTE:UserDisconnected", user, "disconnected 2000 u5 1"},
        {"VTE:UserProfileChanged", R"({"uid":"u6"})", "VTE:UserProfileChanged 2000 u6"},
        {"VTE:UserStatusChanged", R"({"uid":"u7"})", "VTE:UserStatusChanged 2000 u7"},
        {"VTE:UserControlChanged", R"({"uid":"u8"})", "VTE:UserControlChanged 2000 u8"},
        {"VTE:Custom", R"({"content":"hi"})", "VTE:Custom 2000 hi"},
        {"VTE:GroupProfileChanged", group, "VTE:GroupProfileChanged 2000 g5"},
        {"VTE:GroupDismissed", group, "VTE:GroupDismissed 2000 g5"},
        {"VTE:RSFriendAdd", kBoth, "VTE:RSFriendAdd 2000 u1"},
        {"VTE:GroupQuited", group, "VTE:GroupQuited 2000 g5"},
        {"VTE:GroupMemberRemoved", R"({"distUser":{"uid":"u5"},"group":{"groupId":"g5"}})",
         "VTE:GroupMemberRemoved 2000 g5"},
        {"VTE:GroupJoinApply", group, "VTE:GroupJoinApply 2000 g5 2"},
        {"VTE:GroupJoinInvite", group, "VTE:GroupJoinInvite 2000 g5 3"},
    };
    for (const Case& c : cases) {
        notes.clear();
        SysNotify(Notify(c.type, c.data));
        // Comparing the full list also proves that no second listener fired, for example that a
        // disconnect did not raise the connect event as well.
        EXPECT_EQ(notes, (Notes{"notify", c.expected})) << c.type;
    }
    notes.clear();
    // This event takes its user from the notify's own distUser field. The data is not valid JSON,
    // yet the code is still 2000, which shows that it is not parsed for this type.
    auto changed = Notify("VTE:RSChanged", "not read");
    changed.mutable_distuser()->set_uid("u9");
    SysNotify(changed);
    EXPECT_EQ(notes, (Notes{"notify", "VTE:RSChanged 2000 u9"}));

    // Types that raise nothing.
    for (const char* type : {"VTE:GroupJoined", "VTC:KickOff", "VTC:MsgClean", "VTE:Other"}) {
        // The listeners registered above are still active, so if one of these types were mistaken
        // for another, a second note would appear.
        notes.clear();
        SysNotify(Notify(type, group));
        EXPECT_EQ(notes, Notes{"notify"}) << type;
    }
}

TEST_F(PushHandlerTest, BadDataRaisesRelationshipAndGroupEventsWithTheReason) {
    // Notes the number of profiles instead of their fields, since bad data is expected to yield an
    // empty list.
    Listen(VCEventKeys::REFRESH_FRIEND_NOTIFY,
           Delegate<CsdkChatCode, std::string, RelationChangedReason, Profiles>(
               [this](const CsdkChatCode& c, const std::string&, const RelationChangedReason& r,
                      const Profiles& p) {
                   notes.push_back("refresh " + C(c) + " " + std::to_string(static_cast<int>(r)) +
                                   " " + std::to_string(p.size()));
               }));
    ListenTyped<dto::relationship::event::RSFriendDeletedEvent>(
        VCEventKeys::VTE_RSFriendDeleted, [](const auto& e) { return e.fromuser().uid() + ">"; });
    ListenTyped<dto::relationship::event::RSFriendAddedEvent>(
        VCEventKeys::VTE_RSFriendAdded, [](const auto& e) { return e.fromuser().uid() + ">"; });
    // Returns a fixed word and leaves the record untouched, because this test raises the event
    // with data that did not parse.
    ListenTyped<std::shared_ptr<CsdkEventMsgData>>(VCEventKeys::VTE_RSFriendAdd,
                                                   [](const auto&) { return std::string("rec"); });
    Listen(VCEventKeys::VTE_GroupQuited,
           Delegate<CsdkChatCode, dto::group::model::event::GroupQuitedEvent, std::string>(
               [this](const CsdkChatCode& c, const auto&, const std::string& t) {
                   notes.push_back("quited " + C(c) + " | " + t);
               }));
    // Needed for the last check of this test: without a listener, a dropped event and a raised one
    // would look the same.
    ListenTyped<std::shared_ptr<CsdkUserProfileChangedEventData>>(
        VCEventKeys::VTE_UserProfileChanged, [](const auto& d) { return d->uid; });

    // Only the sender converts: the deleted event carries it, with -195 and the reason.
    SysNotify(Notify("VTE:RSFriendDeleted", R"({"fromUser":{"uid":"u1"}})"));
    // The two lines below index into the list, so the test has to stop here if an event is
    // missing.
    ASSERT_EQ(notes.size(), 3u);
    // Reason 3 marks the deletion, where an added friend gave 4. The profile list is empty even
    // though the sender was readable, so a half-converted pair is not passed on as a partial list.
    EXPECT_EQ(notes[1], "refresh -195 3 0");
    // Checks just the start, up to the bar: the uid proves that the sender reached the event, and
    // the wording of the reason after it is left open.
    EXPECT_EQ(notes[2].rfind("VTE:RSFriendDeleted -195 u1> | ", 0), 0u) << notes[2];

    // The number of events differs by type, since a friend change can also raise a refresh first.
    // Hence the lower bound of two and the look at the last note, which has to carry both the code
    // and a reason.
    for (const char* type : {"VTE:RSFriendAdded", "VTE:RSFriendAdd", "VTE:GroupQuited"}) {
        notes.clear();
        SysNotify(Notify(type, "{not json"));
        ASSERT_GE(notes.size(), 2u) << type;
        EXPECT_NE(notes.back().find("-195"), std::string::npos) << notes.back();
        EXPECT_NE(notes.back().find(" | "), std::string::npos)
            << "with the reason: " << notes.back();
    }
    // A pass-through record that does not parse is dropped.
    notes.clear();
    // The array is never closed, so parsing fails, and unlike the relationship and group types
    // above this one reports no error event.
    SysNotify(Notify("VTE:UserProfileChanged", "[1,2"));
    EXPECT_EQ(notes, Notes{"notify"});
}

TEST_F(PushHandlerTest, ANotifyThatDoesNotParseStillRunsTheDispatchWithMinus195) {
    ListenTyped<dto::relationship::event::RSChangedEvent>(VCEventKeys::VTE_RSChanged,
                                                          [](const auto& e) { return e.uid(); });
    // The valid fields are serialized first and three ff bytes are appended. Each of those bytes
    // says that another follows, so the parser meets an unfinished tag and fails, but only after
    // it has read u9. The event can therefore still name the user while carrying -195.
    auto notify = Notify("VTE:RSChanged", "");
    notify.mutable_distuser()->set_uid("u9");
    Deliver(Push(1000, notify.SerializeAsString() + "\xff\xff\xff"),
            &CsdkSocketDataHandler::OnOpSysNotify);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "notify");
    EXPECT_EQ(notes[1].rfind("VTE:RSChanged -195 u9 | SysNotify REALTIME_RECEIVE_ERROR ", 0), 0u)
        << notes[1];
}

TEST_F(PushHandlerTest, AGroupJoinedByAnotherUserJoinsItsRoom) {
    // The event type is empty, so the number 11 alone selects the room join.
    auto joined = Notify("", "", 11);
    joined.mutable_group()->set_customid("c1");
    joined.mutable_group()->set_type("2");
    joined.mutable_group()->set_title("team");
    joined.mutable_group()->set_owner("r7");
    SysNotify(joined);
    // The same message is sent again with just the owner changed, so the owner is the sole reason
    // for the different outcome.
    joined.mutable_group()->set_owner(context->roleId);  // the role's own group
    SysNotify(joined);
    // Counted after both notifies: one entry means the first joined its room and the second did
    // not.
    ASSERT_EQ(context->RoomJoins().size(), 1u);
    // The custom id, type and title are handed on in this order, and the title serves as the last
    // argument of the join.
    EXPECT_EQ(context->RoomJoins()[0], std::make_tuple("c1", "2", "team"));
}

TEST_F(PushHandlerTest, CommandsAndMessagePushes) {
    // The first 12 characters are exactly "kickoff at: ", trailing space included. What follows is
    // cut off so that the comparison does not depend on it.
    Listen(VCEventKeys::SYSTEM_OnKicOff,
           Delegate<CsdkChatCode, std::string>([this](const CsdkChatCode& c, const std::string& t) {
               notes.push_back("kickoff " + C(c) + " " + t.substr(0, 12));
           }));
    // Any error text is reduced to "err", so the test checks that a reason is present without
    // fixing its wording.
    Listen(VCEventKeys::RT_MsgObserverRt,
           Delegate<CsdkChatCode, dto::message::model::MessagePackage, std::string>(
               [this](const CsdkChatCode& c, const dto::message::model::MessagePackage& p,
                      const std::string& t) {
                   notes.push_back("package " + C(c) + " " + p.sessionid() +
                                   (t.empty() ? "" : " | err"));
               }));
    // All four commands go through the same entry point, and the single expected note shows that
    // just the kick-off reaches a listener of this test.
    for (const char* command : {"VTC:KickOff", "VTC:RoomQuit", "VTC:MsgClean", "VTC:Other"}) {
        dto::Command c;
        c.set_command(command);
        Deliver(Push(1002, c.SerializeAsString()), &CsdkSocketDataHandler::OnCommand);
    }
    // There is no "notify" in this list, so commands do not raise the general notice that system
    // notifies do.
    EXPECT_EQ(notes, Notes{"kickoff -89 kickoff at: "});

    notes.clear();
    dto::message::model::MessagePackage package;
    package.set_sessionid("0:u2");
    Deliver(Push(1005, package.SerializeAsString()), &CsdkSocketDataHandler::OnUserSessionNotify);
    // The byte 0a announces field 1 with a length, and ff begins a length that never finishes, so
    // parsing fails. The session id stays empty, which explains the two spaces in the expected
    // note.
    Deliver(Push(1005, "\x0a\xff"), &CsdkSocketDataHandler::OnUserSessionNotify);
    // The reminder goes out with its own type; a package handler does not get it.
    dto::message::model::MessageRemind remind;
    remind.set_sessionid("0:u3");
    Deliver(Push(1003, remind.SerializeAsString()), &CsdkSocketDataHandler::OnMsgNotify);
    // The package that parsed is preceded by "notify", while the broken one raises its own event
    // alone, with -195.
    EXPECT_EQ(notes, (Notes{"notify", "package 2000 0:u2", "package -195  | err"}));
    // Clearing notes did not clear this list, so the four commands are still at its front. Each
    // delivery posts back once with kind 3, including the one whose body did not parse.
    EXPECT_EQ(postBacks,
              (Notes{"1002 3", "1002 3", "1002 3", "1002 3", "1005 3", "1005 3", "1003 3"}));
}

TEST_F(PushHandlerTest, ActTokensStayOutOfTheTraceLine) {
    // Has to exist before the notify is delivered, since the checks below read what was logged
    // during that call.
    test::SdkLogOn log;
    auto notify =
        Notify("VTE:RSFriendAdd", R"({"actToken":"act-secret-42","fromUser":{"uid":"u1"}})");
    // One token sits inside the JSON data and this one in the notify's own field. They end in
    // different numbers, so a failing check tells which of the two was printed.
    notify.set_acttoken("act-secret-43");
    SysNotify(notify);
    // Proves that the trace line was written at all. Without this check the two below would also
    // pass on an empty log.
    EXPECT_TRUE(log.Logged("[OnOpSysNotify] Socket => RepMark [ 1000:0 ] resp: "));
    EXPECT_FALSE(log.Logged("act-secret-42"));
    EXPECT_FALSE(log.Logged("act-secret-43"));
}
