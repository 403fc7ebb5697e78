/*
 * Runs the conversation and message managers against a test chat service whose state can be
 * written, read and made to fail from the test. A request goes out through a manager, Await waits
 * until the callback has recorded its values in an Answers object, and the test then reads them by
 * position. Session sync takes no callback, so its result is observed through the
 * SessionList_load_After event. Other users act by changing the service's state directly. Where no
 * answer can be awaited, tests wait for the request count and then call Settle before checking.
 */
#include <gtest/gtest.h>

#include <regex>

#include "chat/connection/managers/CsdkChatConversationMrg.h"
#include "chat/connection/managers/CsdkMessageMrg.h"
#include "chat/connection/tests/ManagerFixture.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "client/v2/dto/message/message_dto.pb.h"
#include "client/v3beta/dto/message/message_dto.pb.h"

namespace vorn::chat {
namespace {

using testing::Answers;
namespace v2msg = zezedu::client::v2::dto::message;
namespace v3msg = zezedu::client::v3beta::dto::message;
namespace user = zezedu::client::v2::dto::user;
using chatd::ChatdFault;
using chatd::ChatdSessionRef;
using UserSession = v2msg::model::UserSession;

// Positions in a recorded answer: 0 is the result code, 1 a text, 2 the reply, 3 the request and 4
// the caller's extra value. The reply can be null when the call failed.
template <class Resp, class Req>
using ReplyAnswers =
    Answers<CsdkChatCode, std::string, std::shared_ptr<Resp>, std::shared_ptr<Req>, std::any>;

struct ConversationMessageTest : testing::ManagerFixture {
    std::shared_ptr<CsdkChatUserProfile> me;
    chatd::ChatdUser bob;
    using SessionsEvent = Delegate<CsdkChatCode, std::vector<UserSession>>;
    // Kept as a member because TearDown must hand the same delegate back to unregister it.
    SessionsEvent onSessions;
    // Collects events for the whole test, so Count is a running total and a second sync is awaited
    // as count 2. Get reads the latest one.
    Answers<CsdkChatCode, std::vector<UserSession>> sessions;

    void SetUp() override {
        ManagerFixture::SetUp();
        me = SignIn("s1", "r1");
        bob = OtherUser("s1", "r2", "Bob");
        onSessions = SessionsEvent(sessions.Callback());
        // The event center is a singleton that outlives the fixture, while this handler writes
        // into a fixture member. It has to be removed in TearDown, or a later event would reach a
        // destroyed object.
        VCEventCenter::Instance()->AddHandle(VCEventKeys::SessionList_load_After, onSessions);
    }
    void TearDown() override {
        VCEventCenter::Instance()->RemoveHandle(VCEventKeys::SessionList_load_After, onSessions);
        ManagerFixture::TearDown();
    }

    CsdkChatConversationMrg& Conversations() { return *managers->csdkChatConversationMrg; }
    CsdkMessageMrg& Messages() { return *managers->csdkMessageMrg; }

    // A message written into the service's state by another user.
    void Incoming(const ChatdSessionRef& ref, const std::string& fromUid,
                  const std::string& content) {
        // Bypasses the managers, so the message exists only in the service until the client asks
        // for it.
        chatd::ChatdMessage message;
        message.fromUid = fromUid;
        message.sessionType = ref.type;
        message.msgType = "VT:text";
        message.content = content;
        chatd->social().messages().Append(ref, message);
    }

    // Sends one single-chat message and waits for its answer. The one-callback and returned-extra
    // checks apply to refused sends too, so tests only need to compare the returned code.
    CsdkChatCode Send(const std::string& targetUid, const std::string& content) {
        v2msg::MessageSendRequest request;
        // The client id is derived from the content, so sending the same content twice repeats the
        // id. The duplicate test relies on this.
        request.set_clientmsgid("c-" + content);
        request.set_sessiontype(0);
        request.set_targetid(targetUid);
        request.set_msgtype("VT:text");
        request.set_content(content);
        ReplyAnswers<v2msg::MessageSendResponse, v2msg::MessageSendRequest> sent;
        Messages().Send(request, "send", sent.Callback(), std::string("extra"));
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(Await(sent));
        EXPECT_EQ(sent.Count(), 1u);
        EXPECT_EQ(std::any_cast<std::string>(sent.Get<4>()), "extra");
        return sent.Get<0>();
    }
    // Returns up to ten messages, newest first, so list(0) is the last one sent. Session ids for
    // single chats are "0:" followed by the other user's uid.
    std::shared_ptr<v2msg::MessageNewResponse> Newest(const std::string& sessionId) {
        v2msg::MessageNewRequest request;
        request.set_sessionid(sessionId);
        request.set_size(10);
        ReplyAnswers<v2msg::MessageNewResponse, v2msg::MessageNewRequest> answers;
        Messages().New(request, "new", answers.Callback());
        EXPECT_TRUE(Await(answers));
        EXPECT_EQ(answers.Get<0>(), CsdkChatCode::CODE_SUCCEED) << answers.Get<1>();
        return answers.Get<2>();
    }
    // The v3 requests name a conversation by the peer's role and server ids instead of the "0:uid"
    // text used by the v2 ones.
    static v3msg::model::SessionKey KeyOf(const chatd::ChatdUser& peer) {
        v3msg::model::SessionKey key;
        key.set_targetid(peer.roleId);
        key.set_serverid(peer.serverId);
        key.set_sessiontype(v3msg::model::Person);
        return key;
    }
};

TEST_F(ConversationMessageTest, SessionSyncRaisesTheLiveSessionsInReplyOrder) {
    auto carol = OtherUser("s1", "r3", "Carol");
    auto dave = OtherUser("s1", "r4", "Dave");
    // The order of these three calls sets the expected list: the last conversation written to
    // comes first in the reply.
    Incoming(ChatdSessionRef::Single(me->uid, bob.uid), bob.uid, "from bob");
    Incoming(ChatdSessionRef::Single(me->uid, carol.uid), carol.uid, "from carol");
    Incoming(ChatdSessionRef::Single(me->uid, dave.uid), dave.uid, "from dave");
    // The service lists the newest first: dave, carol, bob; carol's is deleted.
    chatd->social().messages().DeleteSession(ChatdSessionRef::Single(me->uid, carol.uid), me->uid);

    Conversations().ConversationSync();
    ASSERT_TRUE(Await(sessions));
    ASSERT_EQ(sessions.Count(), 1u);
    EXPECT_EQ(sessions.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    auto list = sessions.Get<1>();
    // Three conversations less carol's leave two, and dave stays ahead of bob. The event must keep
    // the reply's order, not sort it again.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].sessionid(), "0:" + dave.uid);
    EXPECT_EQ(list[1].sessionid(), "0:" + bob.uid);
    EXPECT_EQ(list[1].last().content(), "from bob");
    EXPECT_EQ(
        Posted<v2msg::UserSessionListRequest>(V2("/message/session/list")).back().sessiontype(),
        -1);

    // A deleted conversation is gone from the next sync; a delete that fails changes nothing.
    Conversations().DeleteConversationSync("0:" + dave.uid);
    const std::string deletes = V2("/message/session/delete");
    // This delete reports nothing back, so its request reaching the service is the signal to go
    // on. The fault is set only afterwards, so that it hits bob's delete and not dave's.
    ASSERT_TRUE(Pump([&] { return RequestCount(deletes) == 1; }));
    chatd->http().SetFault(deletes, {ChatdFault::Kind::Code, 2004, "x", 0, 1});
    Conversations().DeleteConversationSync("0:" + bob.uid);
    ASSERT_TRUE(Pump([&] { return RequestCount(deletes) == 2; }));
    // The count shows that the request arrived, not that its answer was handled. Settling first
    // gives a wrong reaction to the failed delete time to show up in the next sync.
    Settle();
    Conversations().ConversationSync();
    ASSERT_TRUE(Await(sessions, 2));
    list = sessions.Get<1>();
    // Dave's delete took effect and bob's was refused, so of the two only bob is left.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].sessionid(), "0:" + bob.uid);
}

TEST_F(ConversationMessageTest, SessionSyncRaisesAnEmptyListAndNothingOnAFailure) {
    Conversations().ConversationSync();
    ASSERT_TRUE(Await(sessions));
    // Having no conversations is still a success and raises the event, so listeners can tell an
    // empty list from a failed sync.
    EXPECT_TRUE(sessions.Get<1>().empty());
    chatd->http().SetFault(V2("/message/session/list"), {ChatdFault::Kind::Code, 2001, "no"});
    Conversations().ConversationSync();
    // The total includes the first sync, hence 2.
    ASSERT_TRUE(Pump([&] { return RequestCount(V2("/message/session/list")) == 2; }));
    Settle();
    // Still the one event from the first sync: a failed sync is silent and does not raise an empty
    // list.
    EXPECT_EQ(sessions.Count(), 1u);
}

TEST_F(ConversationMessageTest, GroupListHandsTheCallersExtraBack) {
    chatd::ChatdGroupRequest room;
    room.type = "world";
    room.customId = "w1";
    room.title = "World";
    // Joined directly in the service, so the user belongs to a group before the list is requested.
    chatd->social().groups().Join(me->uid, "s1", room);
    ReplyAnswers<user::UserGroupListResponse, user::UserGroupListRequest> answers;
    auto extra = std::make_shared<int>(7);
    Conversations().GroupListRemoteCall(answers.Callback(), extra);
    ASSERT_TRUE(Await(answers));
    EXPECT_EQ(answers.Count(), 1u);
    // Comparing shared pointers compares identity, so this proves the very same object came back
    // and not a copy holding 7.
    EXPECT_EQ(std::any_cast<std::shared_ptr<int>>(answers.Get<4>()), extra);
}

TEST_F(ConversationMessageTest, SentMessagesComeBackWithGrowingSequencesAndIds) {
    ASSERT_EQ(Send(bob.uid, "one"), CsdkChatCode::CODE_SUCCEED);
    ASSERT_EQ(Send(bob.uid, "two"), CsdkChatCode::CODE_SUCCEED);
    ASSERT_EQ(Send(bob.uid, "two"), CsdkChatCode::CODE_SUCCEED);  // the same client id again
    auto newest = Newest("0:" + bob.uid);
    // Three sends leave two messages: the third repeats the client id "c-two", so it is answered
    // with success but adds nothing.
    ASSERT_EQ(newest->list_size(), 2);
    const auto& second = newest->list(0);
    const auto& first = newest->list(1);
    EXPECT_EQ(first.sequence(), 1);
    EXPECT_EQ(second.sequence(), 2);
    // The first message of a conversation has no predecessor and carries the text "Last" in its
    // place. Later ones link to the id before them.
    EXPECT_EQ(first.prevmsgid(), "Last");
    EXPECT_EQ(second.prevmsgid(), first.msgid());
    EXPECT_TRUE(std::regex_match(first.msgid(), std::regex("[0-9a-f]{24}")));
    // Ids have a fixed length and use lower-case hex digits, so comparing them as text gives their
    // numeric order. A later message must have the greater id.
    EXPECT_LT(first.msgid(), second.msgid());
    EXPECT_EQ(second.fromuser().uid(), me->uid);
    EXPECT_EQ(second.session().sessionid(), "0:" + bob.uid);

    // History before the second message, with the caller's values carried through.
    v2msg::MessageHistoryRequest request;
    request.set_sessionid("0:" + bob.uid);
    request.set_size(5);
    // The anchor message itself is left out of the reply: with two stored messages and a size of
    // 5, asking for those before the second returns just "one".
    request.set_lastmsgid(second.msgid());
    request.set_direction(v2msg::Oldest);
    Answers<CsdkChatCode, std::string, std::shared_ptr<v2msg::MessageHistoryResponse>,
            std::shared_ptr<v2msg::MessageHistoryRequest>, std::any,
            CsdkMsgHistoryDp::MsgHistoryPullCall>
        history;
    int pulled = 0;
    // History carries this callable through to the answer as a sixth value, and it is up to the
    // receiver to call it. The counter shows that the manager does not.
    CsdkMsgHistoryDp::MsgHistoryPullCall call = [&](auto&&...) { ++pulled; };
    Messages().History(call, request, "history", history.Callback(), std::string("h"));
    ASSERT_TRUE(Await(history));
    ASSERT_EQ(history.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    ASSERT_EQ(history.Get<2>()->list_size(), 1);
    EXPECT_EQ(history.Get<2>()->list(0).content(), "one");
    EXPECT_EQ(std::any_cast<std::string>(history.Get<4>()), "h");
    EXPECT_TRUE(static_cast<bool>(history.Get<5>()));
    EXPECT_EQ(pulled, 0);  // handed back, not called
}

TEST_F(ConversationMessageTest, NewerGenerationOperationsChangeWhatTheUserSees) {
    // Bob's message goes in first, so the newest-first list reads m2, m1, b1. The indexes below
    // depend on that order.
    Incoming(ChatdSessionRef::Single(me->uid, bob.uid), bob.uid, "b1");
    ASSERT_EQ(Send(bob.uid, "m1"), CsdkChatCode::CODE_SUCCEED);
    ASSERT_EQ(Send(bob.uid, "m2"), CsdkChatCode::CODE_SUCCEED);
    auto list = Newest("0:" + bob.uid);
    ASSERT_EQ(list->list_size(), 3);
    const std::string m2 = list->list(0).msgid();
    const std::string m1 = list->list(1).msgid();
    const std::string b1 = list->list(2).msgid();

    using Revoke = ReplyAnswers<v3msg::MessageRevokeResponse, v3msg::MessageRevokeRequest>;
    v3msg::MessageRevokeRequest revoke;
    *revoke.mutable_sessionkey() = KeyOf(bob);
    revoke.set_msgid(m2);
    Revoke revoked;
    Messages().WithdrawMessage(revoke, revoked.Callback());
    ASSERT_TRUE(Await(revoked));
    EXPECT_EQ(revoked.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    // b1 was written by bob, and a user may revoke only their own messages. The request object is
    // reused with the new id, while the answers go to a separate collector so that each count
    // stays at one.
    revoke.set_msgid(b1);  // not the sender's
    Revoke refused;
    Messages().WithdrawMessage(revoke, refused.Callback());
    ASSERT_TRUE(Await(refused));
    EXPECT_EQ(refused.Count(), 1u);
    EXPECT_EQ(refused.Get<0>(), CsdkChatCode::CODE_PERMISSIONDENIED);
    list = Newest("0:" + bob.uid);
    // A revoked message keeps its place in the list and is marked with status 1, so m2 is still at
    // index 0.
    EXPECT_EQ(list->list(0).status(), 1);

    v3msg::MessageDeleteRequest remove;
    *remove.mutable_sessionkey() = KeyOf(bob);
    remove.add_msgids(m1);
    ReplyAnswers<v3msg::MessageDeleteResponse, v3msg::MessageDeleteRequest> deleted;
    Messages().Delete(remove, deleted.Callback());
    ASSERT_TRUE(Await(deleted));
    EXPECT_EQ(deleted.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    list = Newest("0:" + bob.uid);
    // Deleting takes the message out of the list, unlike revoking: m2 and b1 remain, and b1 moves
    // up from index 2 to 1.
    ASSERT_EQ(list->list_size(), 2);
    EXPECT_EQ(list->list(1).msgid(), b1);

    v3msg::MessageCleanupRequest cleanup;
    *cleanup.mutable_sessionkey() = KeyOf(bob);
    ReplyAnswers<v3msg::MessageCleanupResponse, v3msg::MessageCleanupRequest> cleaned;
    Messages().Cleanup(cleanup, cleaned.Callback());
    ASSERT_TRUE(Await(cleaned));
    // Delete and cleanup change only the caller's view. The service still holds the messages,
    // which is why the check from bob's side counts m1 and the revoked m2 along with b1.
    EXPECT_EQ(Newest("0:" + bob.uid)->list_size(), 0);
    // Bob still sees all three.
    EXPECT_EQ(chatd->social()
                  .messages()
                  .Find(ChatdSessionRef::Single(me->uid, bob.uid))
                  ->VisibleTo(bob.uid)
                  .size(),
              3u);
}

TEST_F(ConversationMessageTest, TranslationsComeFromTheServiceTable) {
    using Translate = ReplyAnswers<v3msg::MessageTranslateResponse, v3msg::MessageTranslateRequest>;
    struct Case {
        const char* content;
        const char* target;
        CsdkChatCode code;
        const char* translated;
    } cases[] = {
        {"hello", "zh", CsdkChatCode::CODE_SUCCEED, "你好"},
        {"good morning", "fr", CsdkChatCode::CODE_SUCCEED, "bonjour"},
        {"hello", "de", CsdkChatCode::CODE_NOT_FOUND, ""},
    };
    // The last row has a known text but no entry for its target language, which is reported as not
    // found and not as a success with the original text.
    for (const auto& c : cases) {
        v3msg::MessageTranslateRequest request;
        request.set_content(c.content);
        request.set_targetlanguage(c.target);
        Translate answers;
        Messages().Translate(request, answers.Callback());
        ASSERT_TRUE(Await(answers));
        EXPECT_EQ(answers.Count(), 1u);
        EXPECT_EQ(answers.Get<0>(), c.code) << c.content;
        // A missing reply is read as empty text, so the failing row can share this check with the
        // rows that have a translation.
        EXPECT_EQ(answers.Get<2>() ? answers.Get<2>()->content() : "", c.translated);
    }
}

TEST_F(ConversationMessageTest, ServiceRefusalsReachTheCallerOnce) {
    auto blocker = OtherUser("s1", "r5");
    // The direction matters: the other user blocks the signed-in one, and it is the blocked side
    // whose send is refused.
    chatd->social().relations().Block(blocker.uid, me->uid);
    EXPECT_EQ(Send(blocker.uid, "hi"), CsdkChatCode::CODE_BLOCKED);
    EXPECT_EQ(Send("u-nobody", "hi"), CsdkChatCode::CODE_NOT_FOUND);

    chatd->http().SetFault(V2("/message/send"), {ChatdFault::Kind::Code, 5001, "too often"});
    // Bob is a valid target, so the refusal comes from the injected 5001 alone, which has its own
    // result code.
    EXPECT_EQ(Send(bob.uid, "x"), CsdkChatCode::CODE_MESSAGE_SEND_FREQUENTLY);
    chatd->http().SetFault(V2("/message/new"), {ChatdFault::Kind::Status500});
    ReplyAnswers<v2msg::MessageNewResponse, v2msg::MessageNewRequest> newest;
    Messages().New(v2msg::MessageNewRequest(), "new", newest.Callback());
    ASSERT_TRUE(Await(newest));
    EXPECT_EQ(newest.Count(), 1u);
    // A plain HTTP 500 carries no service code to translate, so the caller gets the general error
    // and a null reply, still through a single callback.
    EXPECT_EQ(newest.Get<0>(), CsdkChatCode::CODE_ERROR);
    EXPECT_FALSE(newest.Get<2>());
}

TEST_F(ConversationMessageTest, EveryNewerGenerationOperationAnswersAServerErrorOnce) {
    struct Case {
        const char* path;
        // Performs one call and returns how often its callback ran and with which code. This hides
        // the differing request and reply types, so one loop can check all the rows.
        std::function<std::pair<size_t, CsdkChatCode>()> run;
    } cases[] = {
        {"/message/translate",
         [&] {
             // The collector is local to the lambda, so the answer has to be awaited before
             // returning. The empty request is enough because the fault decides the answer.
             ReplyAnswers<v3msg::MessageTranslateResponse, v3msg::MessageTranslateRequest> a;
             Messages().Translate({}, a.Callback());
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/message/delete",
         [&] {
             ReplyAnswers<v3msg::MessageDeleteResponse, v3msg::MessageDeleteRequest> a;
             Messages().Delete({}, a.Callback());
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/message/cleanup",
         [&] {
             ReplyAnswers<v3msg::MessageCleanupResponse, v3msg::MessageCleanupRequest> a;
             Messages().Cleanup({}, a.Callback());
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/message/revoke",
         [&] {
             ReplyAnswers<v3msg::MessageRevokeResponse, v3msg::MessageRevokeRequest> a;
             Messages().WithdrawMessage({}, a.Callback());
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        chatd->http().SetFault(V3(c.path), {ChatdFault::Kind::Code, 5003, "evil"});
        auto [count, code] = c.run();
        // Cleared before the checks so that each row starts with only its own fault in place.
        chatd->http().ClearFaults();
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(code, CsdkChatCode::CODE_MSG_EVIL);
    }
    chatd->http().SetFault(V2("/message/history"), {ChatdFault::Kind::Code, 5003, "evil"});
    // History stands outside the table because it uses the V2 path and its callback has a sixth
    // value, the pull callable.
    Answers<CsdkChatCode, std::string, std::shared_ptr<v2msg::MessageHistoryResponse>,
            std::shared_ptr<v2msg::MessageHistoryRequest>, std::any,
            CsdkMsgHistoryDp::MsgHistoryPullCall>
        history;
    // The pull callable may be null and the extra value may be left out. Neither keeps the error
    // from reaching the callback.
    Messages().History(nullptr, {}, "h", history.Callback());
    ASSERT_TRUE(Await(history));
    EXPECT_EQ(history.Count(), 1u);
    EXPECT_EQ(history.Get<0>(), CsdkChatCode::CODE_MSG_EVIL);
}

}  // namespace
}  // namespace vorn::chat
