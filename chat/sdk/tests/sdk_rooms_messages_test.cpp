// Chat rooms and messages as the game uses them through the SDK, against the development chat
// service: joining, sending in and leaving a room while a second role on its own connection
// receives; text, voice and custom messages received with their content; argument refusals
// and operations the SDK does not carry out answering once on the main thread.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "chat/foundation/slots/CsdkMsgObserverDp.h"
#include "chat/sdk/modules/CsdkChatRoom.h"
#include "chat/sdk/modules/CsdkGroup.h"
#include "chat/sdk/modules/CsdkMsgObserve.h"
#include "chat/sdk/modules/CsdkMsgSend.h"
#include "chat/sdk/modules/CsdkRecentConversation.h"
#include "chat/sdk/modules/CsdkUserProfile.h"
#include "chat/sdk/tests/SdkFixture.h"
#include "client/v2/dto/message/model/message_model.pb.h"
#include "client/v2/dto/protocol.pb.h"
#include "client/v2/dto/tcp.pb.h"
#include "tools/chatd/social/ChatdGroups.h"
#include "tools/chatd/social/ChatdMessages.h"
#include "tools/chatd/social/ChatdSocial.h"
#include "tools/chatd/tests/RealtimeTestClient.h"

using namespace vorn;
using namespace vorn::chat;
using namespace vorn::chat::testing;

namespace {

using Code = CsdkChatCode;
using Conversation = std::shared_ptr<CsdkChatConversation>;
namespace dto = zezedu::client::v2::dto;

// A game body of a custom message: its "content" member is what is sent.
struct GiftCard {
    std::string content;
    // The declaration order matters: the test fills a card with {"a rose", 3}, so the text comes
    // first and the number second.
    int32_t count = 0;
    VORN_JSON_FIELDS(GiftCard, content, count)
};

// The code starts as CODE_FAIL, so an Answer that no callback filled in reads as a failure and
// cannot pass for a success.
struct Answer {
    Code code = Code::CODE_FAIL;
    std::string text;
    Conversation conversation;
};

// A second role of the service on its own realtime connection: what the service pushes to it
// is what that role receives.
class Peer {
public:
    // Logs the role in directly on the service's state, then opens a socket and authenticates it
    // with the token that login returned. The outcome is stored, not asserted, because gtest's
    // ASSERT macros cannot be used in a constructor; a test has to check LoggedIn() before it
    // relies on what this role receives.
    Peer(chatd::Chatd& chatd, const std::string& roleId) {
        chatd::ChatdRoleLogin role;
        role.serverId = "s1";
        role.roleId = roleId;
        role.roleName = "name-" + roleId;
        // Both halves are needed: login supplies the product id and token for the authentication
        // request, and user is kept so that tests can act on the service under this role's uid.
        auto [user, login] = chatd.state().LoginRole(role);
        user_ = user;
        socket_ = std::make_unique<chatd::test::RealtimeTestClient>(chatd.realtime()->Port());
        dto::AuthRequest request;
        request.set_productid(login.productId);
        request.set_serverid("s1");
        request.set_token(login.token);
        socket_->Send(7, 1, request.SerializeAsString());
        auto reply = socket_->Read();
        dto::APIResult result;
        // The order of the conditions matters: the reply is tested before it is dereferenced, and
        // its body is parsed before the code is read. A missing reply, another op, an unreadable
        // body or a code other than 2000 leaves the peer not logged in.
        loggedIn_ =
            reply && reply->op == 8 && result.ParseFromString(reply->body) && result.code() == 2000;
    }

    bool LoggedIn() const { return loggedIn_; }
    const chatd::ChatdUser& User() const { return user_; }

    // The next message pushed to this role, skipping other frames; nothing after 10 s of
    // silence.
    std::optional<dto::message::model::Message> NextMessage() {
        // An empty read ends the loop. A frame with another op, or a package that does not parse
        // or holds no message, is passed over and the next frame is read. From a package with
        // several messages just the first is returned, so a test that wants to see each message
        // must have them pushed separately.
        while (auto frame = socket_->Read()) {
            if (frame->op != 1005) continue;
            dto::message::model::MessagePackage package;
            if (package.ParseFromString(frame->body) && package.list_size() > 0)
                return package.list(0);
        }
        return std::nullopt;
    }

private:
    chatd::ChatdUser user_;
    std::unique_ptr<chatd::test::RealtimeTestClient> socket_;
    bool loggedIn_ = false;
};

struct SdkRoomsMessagesTest : SdkFixture {
    // Init and a signed-in, online role r1.
    void SignedIn() {
        // The steps depend on one another: the sign-up needs an initialised SDK, and the wait for
        // online needs a signed-in role. ASSERT macros need a function that returns void, so this
        // helper hands nothing back.
        ASSERT_EQ(Init().code, Code::CODE_SUCCEED);
        ASSERT_EQ(SignUp("r1").code, Code::CODE_SUCCEED);
        ASSERT_TRUE(WaitOnline());
    }

    // The callbacks of a room operation and of a conversation creation.
    static CsdkChatRoomDp::ChartRoomCreate OnRoom(const std::shared_ptr<Answers<Answer>>& answers) {
        // The answers are captured as a shared pointer by value, so a callback that fires late
        // still writes to live storage.
        return [answers](const Code& c, const std::string& t, const Conversation& conversation) {
            answers->Add({c, t, conversation});
        };
    }
    static CsdkRecentConversationDp::CreateRc OnCreated(
        const std::shared_ptr<Answers<Answer>>& answers) {
        // This callback type takes the conversation before the text, the reverse of the room
        // callback above. Both are stored in the same Answer layout, so tests read them alike.
        return [answers](const Code& c, const Conversation& conversation, const std::string& t) {
            answers->Add({c, t, conversation});
        };
    }

    // Sends one message and pumps frames until its callback has fired. It uses EXPECT because it
    // returns a value, so a failed wait does not stop it; the callback shares ownership of the
    // answers in case it fires after this function has returned.
    Answer SendAndWait(std::shared_ptr<CsdkMessage> message) {
        auto answers = std::make_shared<Answers<Answer>>();
        EXPECT_NE(message, nullptr);
        Compat()->MsgSend()->SendMessage(
            message, [answers](const Code& c, const std::string& t, const auto&) {
                answers->Add({c, t, nullptr});
            });
        EXPECT_TRUE(Pump([&] { return answers->Count() > 0; }));
        EXPECT_TRUE(answers->AllOn(mainThread));
        // Last() is read only when something was recorded. After a wait that ran out, the caller
        // gets a default Answer, whose CODE_FAIL fails its comparison with CODE_SUCCEED.
        return answers->Count() ? answers->Last() : Answer{};
    }
};

}  // namespace

// Follows one room through both sides: r1 joins through the SDK, r2 joins the same room on the
// service, a message goes each way, and r1 leaves. The group id learned from the join ties the
// later steps together.
TEST_F(SdkRoomsMessagesTest, JoinSendAndQuitARoomWhileASecondRoleReceives) {
    SignedIn();
    Peer peer(*chatd, "r2");
    ASSERT_TRUE(peer.LoggedIn());
    Answers<std::pair<Code, CsdkChatGroupOperator>> changes;
    // Kept as a named object because the same watcher is handed to RemoveChange at the end. Its
    // lambda refers to the local changes, so it should not stay registered beyond this test.
    const CsdkChatRoomDp::ChatRoomChange watcher(
        [&](const Code& c, const CsdkChatGroupOperator& op, const auto&, const std::string&) {
            changes.Add({c, op});
        });
    auto rooms = Compat()->ChatRoom();
    // Registered before the join, so that the Join change cannot be missed.
    rooms->AddChange(watcher);

    auto joined = std::make_shared<Answers<Answer>>();
    CsdkChatRoomJoinArg join("world", "hall", "Hall");
    rooms->Join(&join, OnRoom(joined));
    ASSERT_TRUE(Pump([&] { return joined->Count() > 0; }));
    EXPECT_TRUE(joined->AllOn(mainThread));
    const auto room = joined->Last();
    ASSERT_EQ(room.code, Code::CODE_SUCCEED) << room.text;
    ASSERT_NE(room.conversation, nullptr);
    ASSERT_NE(room.conversation->ChatRoomStruct(), nullptr);
    const std::string groupId = room.conversation->ChatRoomStruct()->RoomId();
    // The change is awaited separately from the join's own callback, so the test does not depend
    // on which of the two comes first.
    ASSERT_TRUE(Pump([&] { return changes.Count() > 0; }));
    EXPECT_EQ(changes.All().front(),
              std::make_pair(Code::CODE_SUCCEED, CsdkChatGroupOperator::Join));
    ASSERT_EQ(rooms->AllChatRoom().size(), 1u);
    EXPECT_EQ(rooms->AllChatRoom().front()->CustomId(), "hall");

    // The second role joins on the service, then hears what r1 says in the room.
    chatd::ChatdGroupRequest request;
    request.type = "world";
    request.customId = "hall";
    // r2 names the room by type and custom id alone. Getting r1's group id back shows that both
    // roles are in one room and that no second "hall" was made.
    ASSERT_EQ(chatd->social().groups().Join(peer.User().uid, "s1", request).second->groupId,
              groupId);
    const auto sent = SendAndWait(Compat()->MsgSend()->Txt(room.conversation, "hello hall"));
    EXPECT_EQ(sent.code, Code::CODE_SUCCEED) << sent.text;
    auto heard = peer.NextMessage();
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->content(), "hello hall");
    EXPECT_EQ(heard->msgtype(), "VT:text");
    // Session type 1 together with the group id is the pair that shows up again below in the
    // session mark, "1:" followed by the group id.
    EXPECT_EQ(heard->sessiontype(), 1);
    EXPECT_EQ(heard->targetid(), groupId);
    EXPECT_EQ(heard->fromuser().roleid(), "r1");

    // What the second role says in the room reaches r1's message watcher.
    Answers<std::string> received;
    // Messages that r1 sent itself are skipped, so an echo of "hello hall" cannot be taken for the
    // peer's reply. The handler is a named object because its removal needs the same one.
    const CsdkMsgObserverDp::MsgReceiveByRcHandler handler(
        [&](const Code&, const CsdkRecentConversationOp&, const Conversation& c,
            const CsdkMsgObserverDp::MsgList& list, const std::string&) {
            for (const auto& m : list)
                if (!m->IsSelfMsg) received.Add(c->SessionMark() + " " + m->content);
        });
    Compat()->MsgObserve()->AddRecentConversationReceiveHandler(handler);
    // The reply is appended to the service's message store under r2's uid instead of being sent
    // over r2's socket. What is tested is therefore the push to r1 and its delivery through the
    // SDK.
    chatd::ChatdMessage reply;
    reply.clientMsgId = "peer-1";
    reply.fromUid = peer.User().uid;
    reply.sessionType = 1;
    reply.targetId = groupId;
    reply.msgType = "VT:text";
    reply.content = "hi r1";
    chatd->social().messages().Append(chatd::ChatdSessionRef::Group(groupId), reply);
    ASSERT_TRUE(Pump([&] { return received.Count() > 0; }));
    // The handler joins the session mark, a space and the content: for a group id of g5 the entry
    // would be "1:g5 hi r1".
    EXPECT_EQ(received.Last(), "1:" + groupId + " hi r1");
    EXPECT_TRUE(received.AllOn(mainThread));
    // Removed while received is still alive, since the handler writes to it by reference.
    Compat()->MsgObserve()->RemoveRecentConversationReceiveHandler(handler);

    Answers<CodeText> quit;
    CsdkChatRoomQuitArg leave("world", "hall", groupId);
    rooms->Quit(&leave, [&](const Code& c, const std::string& t) { quit.Add({c, t}); });
    ASSERT_TRUE(Pump([&] { return quit.Count() > 0; }));
    EXPECT_EQ(quit.Last().code, Code::CODE_SUCCEED);
    EXPECT_TRUE(quit.AllOn(mainThread));
    // Checked without pumping further: by the time the quit is answered, the room must already be
    // gone from the SDK's list.
    EXPECT_TRUE(rooms->AllChatRoom().empty());
    // The Join entry is still in the list, so the wait is for the newest change to become Quit.
    // Last() has an entry to return because the Join was awaited earlier.
    ASSERT_TRUE(Pump([&] { return changes.Last().second == CsdkChatGroupOperator::Quit; }));
    EXPECT_EQ(changes.Last().first, Code::CODE_SUCCEED);
    // Looks at the service's own member list, so that a quit which merely cleared the SDK's list
    // would fail here.
    EXPECT_FALSE(
        chatd->social().groups().Find(groupId)->HasMember(Chat()->User()->UserProfile()->uid));
    rooms->RemoveChange(watcher);
}

// Sends one message of each kind from r1 to r2 and compares what arrives on r2's connection, then
// checks that unusable input yields no message object at all.
TEST_F(SdkRoomsMessagesTest, TextVoiceAndCustomMessagesReachTheOtherRoleWithTheirContent) {
    SignedIn();
    Peer peer(*chatd, "r2");
    ASSERT_TRUE(peer.LoggedIn());
    auto created = std::make_shared<Answers<Answer>>();
    Compat()->RecentConversation()->CreateSingle(
        std::make_shared<CsdkSingleConversationArgs>("r2", "s1"), OnCreated(created));
    ASSERT_TRUE(Pump([&] { return created->Count() > 0; }));
    ASSERT_EQ(created->Last().code, Code::CODE_SUCCEED) << created->Last().text;
    const Conversation single = created->Last().conversation;
    ASSERT_NE(single, nullptr);
    auto send = Compat()->MsgSend();

    CsdkVoiceMsgStruct voice;
    voice.url = "https://voice.example/1.ogg";
    voice.duration = 2.5f;
    voice.translation = "hello";
    CsdkCustomMsgStruct<GiftCard> gift("gift");
    gift.Content = {"a rose", 3};
    auto payload = std::make_shared<CsdkMap<std::string>>();
    (*payload)["mood"] = "happy";

    auto text = send->Txt(single, "hi r2", payload);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->MsgStruct->status, -3);  // pre-send until the service answers
    // Each send is answered before the next one starts. That fixes the order text, voice, custom,
    // on which the peer's three reads below rely.
    EXPECT_EQ(SendAndWait(text).code, Code::CODE_SUCCEED);
    EXPECT_EQ(SendAndWait(send->Voice(single, &voice)).code, Code::CODE_SUCCEED);
    // Uses the overload that takes a conversation type and session mark, where the two sends above
    // pass the conversation object.
    EXPECT_EQ(
        SendAndWait(send->Custom(CsdkChatConversationType::Single, single->SessionMark(), &gift))
            .code,
        Code::CODE_SUCCEED);

    auto first = peer.NextMessage();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->msgtype(), "VT:text");
    EXPECT_EQ(first->content(), "hi r2");
    EXPECT_EQ(first->payload().at("mood"), "happy");
    EXPECT_EQ(first->fromuser().roleid(), "r1");
    auto second = peer.NextMessage();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->msgtype(), "VT:voice");
    // A voice message is split up on the wire: url and duration travel as JSON in the content,
    // while the translation goes into the sdk extra map.
    const auto body = nlohmann::json::parse(second->content());
    EXPECT_EQ(body.at("url"), voice.url);
    EXPECT_FLOAT_EQ(body.at("duration").get<float>(), 2.5f);
    EXPECT_EQ(second->sdkextra().at("translation"), "hello");
    auto third = peer.NextMessage();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->msgtype(), "VT:custom");
    // The content is the bare string "a rose", not the card as JSON, so the count of 3 does not
    // appear in it.
    EXPECT_EQ(third->content(), "a rose");

    // What the builders refuse gives no message.
    CsdkVoiceMsgStruct tooShort = voice;
    // A copy of the accepted voice with one field changed, so the refusal can only come from the
    // duration: 2.5 was sent above, 0.5 is turned down.
    tooShort.duration = 0.5f;
    CsdkCustomMsgStruct<GiftCard> untitled;
    EXPECT_EQ(send->Txt(single, ""), nullptr);
    EXPECT_EQ(send->Txt(nullptr, "text"), nullptr);
    // The test has created no conversation with this mark, so the overload that looks one up by
    // type and mark has nothing to attach the text to.
    EXPECT_EQ(send->Txt(CsdkChatConversationType::Single, "0:nobody", "text"), nullptr);
    EXPECT_EQ(send->Voice(single, &tooShort), nullptr);
    EXPECT_EQ(send->Voice(single, nullptr), nullptr);
    EXPECT_EQ(send->Custom(single, &untitled), nullptr);
}

// Issues four creates with no frame run in between, so that they overlap. Each has its own answer
// list, which makes a lost, doubled or swapped callback visible.
TEST_F(SdkRoomsMessagesTest, OverlappingCreatesEachHearTheirOwnResultOnce) {
    SignedIn();
    auto rooms = Compat()->ChatRoom();
    auto hall = std::make_shared<Answers<Answer>>();
    auto yard = std::make_shared<Answers<Answer>>();
    CsdkChatRoomCreatArg hallArgs("world", "hall");
    CsdkChatRoomCreatArg yardArgs("world", "yard");
    rooms->Create(&hallArgs, OnRoom(hall));
    rooms->Create(&yardArgs, OnRoom(yard));
    // The same through the recent conversations: one room asked for twice at once.
    auto first = std::make_shared<Answers<Answer>>();
    auto second = std::make_shared<Answers<Answer>>();
    auto recent = Compat()->RecentConversation();
    recent->CreateChatRoom(std::make_shared<CsdkChatRoomConversationArgs>("world", "lane"),
                           OnCreated(first));
    // The same type and custom id as the request before it. Both callers must still hear a result,
    // even though they ask for one room.
    recent->CreateChatRoom(std::make_shared<CsdkChatRoomConversationArgs>("world", "lane"),
                           OnCreated(second));
    ASSERT_TRUE(Pump([&] {
        return hall->Count() > 0 && yard->Count() > 0 && first->Count() > 0 && second->Count() > 0;
    }));
    // Extra frames give a second answer time to arrive; without them the count of one would be
    // checked too early to catch it.
    engine.RunFrames(5);
    for (const auto* answers : {hall.get(), yard.get(), first.get(), second.get()}) {
        ASSERT_EQ(answers->Count(), 1u);
        EXPECT_TRUE(answers->AllOn(mainThread));
        EXPECT_EQ(answers->Last().code, Code::CODE_SUCCEED) << answers->Last().text;
        ASSERT_NE(answers->Last().conversation, nullptr);
    }
    // Success alone would not reveal crossed answers, so the custom id is compared with the one
    // each caller asked for.
    EXPECT_EQ(hall->Last().conversation->ChatRoomStruct()->CustomId(), "hall");
    EXPECT_EQ(yard->Last().conversation->ChatRoomStruct()->CustomId(), "yard");
    EXPECT_EQ(first->Last().conversation->ChatRoomStruct()->CustomId(), "lane");
    EXPECT_EQ(second->Last().conversation->ChatRoomStruct()->CustomId(), "lane");
}

TEST_F(SdkRoomsMessagesTest, RoomArgumentRefusalsAnswerOnceOnTheMainThreadNeverAtOnce) {
    SignedIn();
    auto rooms = Compat()->ChatRoom();
    Answers<CodeText> answers;
    // The third parameter is generic, so this one lambda fits the callbacks of Create, Join and
    // MemberNumber whatever they pass there.
    auto onRoom = [&](const Code& c, const std::string& t, const auto&) { answers.Add({c, t}); };
    auto onQuit = [&](const Code& c, const std::string& t) { answers.Add({c, t}); };
    // Each of these arguments lacks or misstates something particular: here the type is given and
    // the custom id is empty, and in the next one it is the other way round.
    CsdkChatRoomCreatArg noCustomId("world", "");
    CsdkChatRoomQuitArg noType("", "hall", "g1");
    CsdkChatRoomDismissArg noGroup;
    CsdkChatRoomMemberNumberArg single("g1", CsdkChatConversationType::Single);
    CsdkChatRoomMemberArgs noRoom(nullptr);
    struct Case {
        std::function<void()> call;
        std::string text;
    };
    // Texts are compared exactly. The quit refusal ends in a space after "CustomId" and the create
    // refusal does not, so trimming either one breaks its case.
    const std::vector<Case> cases = {
        {[&] { rooms->Create(nullptr, onRoom); }, "args is null or count 0"},
        {[&] { rooms->Create(&noCustomId, onRoom); },
         "some arg error please check RoomType or CustomId"},
        {[&] { rooms->Join(nullptr, onRoom); }, "args is null or count 0"},
        {[&] { rooms->Quit(nullptr, onQuit); }, "args is null or count 0"},
        {[&] { rooms->Quit(&noType, onQuit); },
         "some arg error please check RoomType or CustomId "},
        {[&] { rooms->Dismiss(&noGroup, onQuit); }, "args is null or groupID is empty"},
        {[&] { rooms->MemberNumber(&single, onRoom); },
         "group/data not support single or system or custom roomtype! just support chatroom"},
        {[&] {
             rooms->ChatRoomMemberAsync(&noRoom,
                                        [&](const Code& c, const auto&, const int64_t&, const bool&,
                                            const std::string& t, const std::any&) {
                                            answers.Add({c, t});
                                        });
         },
         "args.ChatRoomStruct is null"},
    };
    for (const auto& c : cases) {
        // The list is shared by the cases, so counts are relative. In the third case two answers
        // are already there: the count must still be 2 right after the call and exactly 3 once
        // frames have run.
        const size_t before = answers.Count();
        c.call();
        EXPECT_EQ(answers.Count(), before) << c.text << ": answered on the caller's stack";
        ASSERT_TRUE(Pump([&] { return answers.Count() > before; })) << c.text;
        engine.RunFrames(2);
        ASSERT_EQ(answers.Count(), before + 1) << c.text;
        EXPECT_EQ(answers.Last().code, Code::CODE_FAIL) << c.text;
        EXPECT_EQ(answers.Last().text, c.text);
    }
    EXPECT_TRUE(answers.AllOn(mainThread));
}

// No role is signed in here, so these answers must come from an SDK that is merely initialised.
TEST_F(SdkRoomsMessagesTest, OperationsTheSdkDoesNotCarryOutAnswerOnceOnTheMainThread) {
    ASSERT_EQ(Init().code, Code::CODE_SUCCEED);
    Answers<CodeText> answers;
    auto two = [&](const Code& c, const std::string& t) { answers.Add({c, t}); };
    auto three = [&](const Code& c, const std::string& t, const auto&) { answers.Add({c, t}); };
    auto group = Compat()->Group();
    auto profile = Compat()->UserProfile();
    auto rooms = Compat()->ChatRoom();
    CsdkGroupIntoReq into("world", "hall");
    CsdkGroupOutReq out("world", "hall");
    CsdkGroupProfile groupProfile("world", "hall");
    CsdkChatRoom::IntoArgs roomInto{std::make_shared<CsdkChatRoomIntoArg>("world", "g1")};
    struct Case {
        std::string operation;
        std::function<void()> call;
    };
    // The operation name is also the start of the expected text, as in "GroupFind api not support
    // now". Several calls pass a null argument, which must give the same answer and not an
    // argument refusal. GroupProfileUpdate additionally returns false while its callback is still
    // answered.
    const std::vector<Case> cases = {
        {"Into", [&] { rooms->Into(&roomInto, three); }},
        {"GroupInto", [&] { group->GroupInto(&into, three); }},
        {"GroupOut", [&] { group->GroupOut(&out, three); }},
        {"GroupCheckRoleIn",
         [&] {
             group->GroupCheckRoleIn(
                 nullptr, [&](const Code& c, const std::string& t, const bool&, const auto&) {
                     answers.Add({c, t});
                 });
         }},
        {"CreateChatRoomOp", [&] { group->CreateChatRoomOp(nullptr, three); }},
        {"LoadGroupMembers", [&] { group->LoadGroupMembers(nullptr, three); }},
        {"GroupAddMember", [&] { group->GroupAddMember(nullptr, two); }},
        {"GroupRemoveMember", [&] { group->GroupRemoveMember(nullptr, two); }},
        {"GroupFind", [&] { group->GroupFind(nullptr, three); }},
        {"GroupProfileUpdate",
         [&] { EXPECT_FALSE(group->GroupProfileUpdate(&groupProfile, two)); }},
        {"FetchUserStatusByUid", [&] { profile->FetchUserStatusByUid("u1", three); }},
        {"FetchUserAssetListByUid", [&] { profile->FetchUserAssetListByUid("u1", three); }},
    };
    for (const auto& c : cases) {
        // Read before the call, so an answer given during the call would count too; unlike the
        // refusals above, these cases do not check for that.
        const size_t before = answers.Count();
        c.call();
        ASSERT_TRUE(Pump([&] { return answers.Count() > before; })) << c.operation;
        engine.RunFrames(2);
        ASSERT_EQ(answers.Count(), before + 1) << c.operation;
        // CODE_ERROR marks an operation that is not carried out, where the argument refusals above
        // answer CODE_FAIL.
        EXPECT_EQ(answers.Last().code, Code::CODE_ERROR);
        EXPECT_EQ(answers.Last().text, c.operation + " api not support now");
    }
    EXPECT_TRUE(answers.AllOn(mainThread));
}
