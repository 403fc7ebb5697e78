/*
 * Tests how conversations are created, pulled by id, deleted and replaced by the server's list.
 * Requests enter through the hub as the game makes them, or through the topic as internal code
 * does; the fakes hold each profile lookup, join and quit until a test answers it through a
 * helper. The game's answers land in the lists of game, but only for a slot bound before the
 * request. Settle delivers pending answers, while some wait for the list refresh and need
 * FramePass. Stored state is then read back from the topic, and side effects from the calls
 * recorded by connection and history.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/data/store/CsdkConversationUtil.h"
#include "chat/data/tests/DataFixture.h"

namespace vorn::chat::testing {
namespace {

using Type = CsdkChatConversationType;
using Code = CsdkChatCode;
using zezedu::client::v2::dto::group::GroupFindRequest;
using zezedu::client::v2::dto::group::GroupFindResponse;
using zezedu::client::v2::dto::group::GroupJoinRequest;
using zezedu::client::v2::dto::group::GroupJoinResponse;
using zezedu::client::v2::dto::group::GroupQuitRequest;
using zezedu::client::v2::dto::group::GroupQuitResponse;

// Starts the hub with the fixture's own parts, so joins and quits stop at the fake chatRoom. Its
// helpers address requests by the order in which they were made, separately for each kind.
struct CreationTest : DataFixture {
    void SetUp() override {
        DataFixture::SetUp();
        Start();
    }
    // The title is fixed because one test follows it into the join request. The type may be empty,
    // which makes arguments of the right kind that still have to be refused.
    std::shared_ptr<CsdkChatRoomConversationArgs> RoomArgs(const std::string& type,
                                                           const std::string& customId) {
        auto args = std::make_shared<CsdkChatRoomConversationArgs>(type, customId);
        args->Title = "Hall";
        return args;
    }
    // Echoes the custom id and room type of the recorded join, so a test picks only the group id.
    // On any code but success the reply is null and groupId has no effect.
    void AnswerJoin(size_t index, Code code, const std::string& groupId,
                    const std::string& text = "") {
        auto& post = chatRoom->joins.at(index);
        std::shared_ptr<GroupJoinResponse> reply;
        if (code == Code::CODE_SUCCEED) {
            reply = std::make_shared<GroupJoinResponse>();
            reply->mutable_group()->set_groupid(groupId);
            reply->mutable_group()->set_customid(post.customId);
            reply->mutable_group()->set_type(post.roomType);
        }
        post.reply(code, text, reply, std::make_shared<GroupJoinRequest>(), post.extra, post.onJoin,
                   post.onCreate);
    }
    // The role callback takes the text before the profile and the uid callback takes it after;
    // these two helpers hide the difference.
    void AnswerRole(size_t index, Code code, std::shared_ptr<CsdkChatUserProfile> profile,
                    const std::string& text = "") {
        connection->RoleQueries().at(index).callback(code, text, std::move(profile), {});
    }
    void AnswerUid(size_t index, Code code, std::shared_ptr<CsdkChatUserProfile> profile,
                   const std::string& text = "") {
        connection->UidQueries().at(index).callback(code, std::move(profile), text);
    }
    // Without an extra the request's own is handed back, as a matching reply would do. A test
    // passes one only to replace it with something of the wrong type.
    void AnswerQuit(size_t index, Code code, const std::string& text = "", std::any extra = {}) {
        auto& post = chatRoom->quits.at(index);
        post.reply(code, text, nullptr, std::make_shared<GroupQuitRequest>(),
                   extra.has_value() ? extra : post.extra);
    }
};

// One request that must be refused before it leaves the client. act receives the fixture, since
// the case has no other access to the hub and helpers.
struct RefusalCase {
    const char* what;
    std::function<void(CreationTest&)> act;
    GameSide::Answer expected;
    int slot;  // 0 create, 1 cross-server create, 2 delete
};

// Each case binds all three slots and makes one bad request. Exactly one answer may arrive, in the
// slot that belongs to the kind of request, with the exact text and no conversation.
TEST_F(CreationTest, RefusalsAnswerTheRequestsSlotOnceWithTheirText) {
    // Valid arguments of both kinds, shared by the cases and handed to the wrong conversation type
    // to provoke the mismatch.
    const auto single = std::make_shared<CsdkSingleConversationArgs>("r1", "9");
    const auto room = RoomArgs("world", "c1");
    const std::vector<RefusalCase> cases = {
        {"empty target",
         [&](CreationTest& t) {
             t.Hub()->RecentConversationCreate(Type::Single, "", "9", single, nullptr);
         },
         {Code::CODE_FAIL, nullptr, "targetId is empty"},
         0},
        {"single with room arguments",
         [&](CreationTest& t) {
             // The text names the argument type that was needed, not the one that was passed.
             t.Hub()->RecentConversationCreate(Type::Single, "r1", "9", room, nullptr);
         },
         {Code::CODE_FAIL, nullptr, "type [ Single ] not use arg: CsdkSingleConversationArgs"},
         0},
        {"room with single arguments",
         [&](CreationTest& t) {
             t.Hub()->RecentConversationCreate(Type::ChatRoom, "c1", "9", single, nullptr);
         },
         {Code::CODE_FAIL, nullptr, "type [ ChatRoom ] not use arg: CsdkChatRoomConversationArgs"},
         0},
        {"room without arguments",
         [&](CreationTest& t) {
             // Missing arguments are treated like arguments of the wrong kind and give the same
             // text as the case above.
             t.Hub()->RecentConversationCreate(Type::ChatRoom, "c1", "9", nullptr, nullptr);
         },
         {Code::CODE_FAIL, nullptr, "type [ ChatRoom ] not use arg: CsdkChatRoomConversationArgs"},
         0},
        {"group",
         [&](CreationTest& t) {
             t.Hub()->RecentConversationCreate(Type::Group, "g1", "9", single, nullptr);
         },
         {Code::CODE_FAIL, nullptr, "CsdkChatConversation not support create Group"},
         0},
        {"another type",
         [&](CreationTest& t) {
             t.Hub()->RecentConversationCreate(Type::System, "s1", "9", single, nullptr);
         },
         {Code::CODE_FAIL, nullptr, "CsdkChatConversation create unknown!"},
         0},
        {"room without a room type",
         [&](CreationTest& t) {
             // The argument kind is right here, so the request gets past the type check and fails
             // on the empty room type.
             t.Hub()->RecentConversationCreate(Type::ChatRoom, "c1", "9", t.RoomArgs("", "c1"),
                                               nullptr);
         },
         {Code::CODE_FAIL, nullptr,
          "type [ ChatRoom ] arg: CsdkChatRoomConversationArgs RoomType is IsNullOrEmpty"},
         0},
        {"cross-server without server",
         [&](CreationTest& t) {
             t.Hub()->RecentConversationCreateCrossServer("", "r1", nullptr, nullptr);
         },
         {Code::CODE_FAIL, nullptr, "serverid is empty"},
         1},
        {"cross-server without role",
         [&](CreationTest& t) {
             t.Hub()->RecentConversationCreateCrossServer("7", "", nullptr, nullptr);
         },
         {Code::CODE_FAIL, nullptr, "roleId is empty"},
         1},
        {"delete without mark",
         [&](CreationTest& t) { t.Hub()->RecentConversationDelete(Type::Single, ""); },
         {Code::CODE_FAIL, nullptr, "mark is empty"},
         2},
        {"delete of a mark not live",
         [&](CreationTest& t) { t.Hub()->RecentConversationDelete(Type::Single, "Single:zz"); },
         {Code::CODE_FAIL, nullptr, "type Single mark Single:zz not exist"},
         2},
        {"delete of another type",
         [&](CreationTest& t) {
             // The refusal repeats the type and mark as requested, even though the mark's prefix
             // names another type.
             t.Hub()->RecentConversationDelete(Type::Group, "ChatRoom:world:c1");
         },
         {Code::CODE_FAIL, nullptr, "type Group mark ChatRoom:world:c1 not exist"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the answers of the case before, so that the sizes below count this case alone.
        game = {};
        BindCreate();
        BindCrossCreate();
        BindDelete();
        c.act(*this);
        Settle();
        const auto& answers = c.slot == 0   ? game.creates
                              : c.slot == 1 ? game.crossCreates
                                            : game.deletes;
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].code, c.expected.code);
        EXPECT_EQ(answers[0].conversation, nullptr);
        EXPECT_EQ(answers[0].text, c.expected.text);
        // The sum over all slots catches an answer that also went to a slot it does not belong to.
        EXPECT_EQ(game.creates.size() + game.crossCreates.size() + game.deletes.size(), 1u);
    }
    // Checked once after the loop, this covers all cases: no refused request reached a role lookup
    // or a join.
    EXPECT_TRUE(connection->RoleQueries().empty());
    EXPECT_TRUE(chatRoom->joins.empty());
}

// Follows a single conversation from role lookup to answer, then repeats the request. A second
// create for the same role and server is refused locally, while another server counts as a
// different role and is looked up again.
TEST_F(CreationTest, ASingleByRoleIsFetchedThenListedThenAnswered) {
    auto ticket = BindCreate();
    Hub()->RecentConversationCreate(Type::Single, "r1", "9",
                                    std::make_shared<CsdkSingleConversationArgs>("r1", "9"),
                                    nullptr, ticket);
    ASSERT_EQ(connection->RoleQueries().size(), 1u);
    EXPECT_EQ(connection->RoleQueries()[0].roleId, "r1");
    EXPECT_EQ(connection->RoleQueries()[0].serverId, "9");
    AnswerRole(0, Code::CODE_SUCCEED, Profile("u1", "r1", "9"));
    Settle();
    EXPECT_TRUE(game.creates.empty()) << "the answer follows the list refresh";
    FramePass();
    ASSERT_EQ(game.creates.size(), 1u);
    EXPECT_EQ(game.creates[0].code, Code::CODE_SUCCEED);
    // The session mark is "0:" and the uid from the profile, "u1", not the role id "r1" that was
    // asked for.
    EXPECT_EQ(game.creates[0].conversation->SessionMark(), "0:u1");
    ASSERT_FALSE(game.lists.empty());
    EXPECT_EQ(game.lists.back().size(), 1u);
    // The game receives an object other than the stored one, so changes it makes to its object do
    // not alter the stored object's own fields.
    EXPECT_NE(game.creates[0].conversation, Topic()->SingleBySessionId("0:u1"));

    // The same role on the same server exists: -81 and a refresh; on another server it does not.
    BindCreate();
    Hub()->RecentConversationCreate(
        Type::Single, "r1", "9", std::make_shared<CsdkSingleConversationArgs>("r1", "9"), nullptr);
    Settle();
    ASSERT_EQ(game.creates.size(), 2u);
    EXPECT_EQ(game.creates[1].code, Code::CODE_OPERATION_TOO_FREQUENTLY);
    EXPECT_EQ(game.creates[1].text, "want CreateRc exist at type Single roleId: r1");
    // Still one lookup: the duplicate was found without asking the server.
    EXPECT_EQ(connection->RoleQueries().size(), 1u);
    BindCrossCreate();
    // The stored role r1 belongs to server 9, so r1 on server 7 passes the duplicate check.
    Hub()->RecentConversationCreateCrossServer("7", "r1", nullptr, nullptr);
    ASSERT_EQ(connection->RoleQueries().size(), 2u);
    EXPECT_TRUE(connection->RoleQueries()[1].crossServer);
    AnswerRole(1, Code::CODE_NOT_FOUND, nullptr, "no such role");
    Settle();
    ASSERT_EQ(game.crossCreates.size(), 1u);
    // The lookup's own code, CODE_NOT_FOUND, becomes CODE_FAIL for the game; only its text is
    // passed on.
    EXPECT_EQ(game.crossCreates[0].code, Code::CODE_FAIL);
    EXPECT_EQ(game.crossCreates[0].text, "no such role");
}

// Two creates are open at once, each with its own ticket. The replies come in reverse order, so
// neither arrival order nor the latest binding may decide who is answered.
TEST_F(CreationTest, OverlappingCreatesEachGetTheirOwnOutcome) {
    std::vector<std::string> first, second;
    auto ticketA = CsdkRecentConversationDp::BindCreateRc(
        [&](const Code&, const Conversation& c, const std::string&) {
            // Reads the conversation without a null check, which holds only because both lookups
            // succeed.
            first.push_back(c->SessionMark());
        });
    Hub()->RecentConversationCreate(Type::Single, "ra", "9",
                                    std::make_shared<CsdkSingleConversationArgs>("ra", "9"),
                                    nullptr, ticketA);
    auto ticketB = CsdkRecentConversationDp::BindCreateRc(
        [&](const Code&, const Conversation& c, const std::string&) {
            second.push_back(c->SessionMark());
        });
    Hub()->RecentConversationCreate(Type::Single, "rb", "9",
                                    std::make_shared<CsdkSingleConversationArgs>("rb", "9"),
                                    nullptr, ticketB);
    // Index 1 is role rb, the request made last.
    AnswerRole(1, Code::CODE_SUCCEED, Profile("ub", "rb", "9"));
    AnswerRole(0, Code::CODE_SUCCEED, Profile("ua", "ra", "9"));
    FramePass();
    EXPECT_EQ(first, std::vector<std::string>{"0:ua"});
    EXPECT_EQ(second, std::vector<std::string>{"0:ub"});
}

// Creations made through the topic call their own completion and refresh the list, but leave the
// game's create slot alone. The same creation by uid made through the hub answers both.
TEST_F(CreationTest, CreationsTheGameDidNotAskForReachOnlyTheWatchersAndTheirCompletion) {
    // The slot has to be bound although no request follows; otherwise an empty creates list would
    // prove nothing.
    BindCreate();
    std::vector<std::string> completions;
    Topic()->CreateSingleByUid("u1", nullptr, [&](Code code, Conversation c, std::string) {
        completions.push_back(std::to_string(static_cast<int>(code)) + " " + c->SessionMark());
    });
    AnswerUid(0, Code::CODE_SUCCEED, Profile("u1", "r1", "9"));
    Topic()->CreateSystem(Type::Custom, "sys", nullptr, nullptr);
    Topic()->AddChatRoomByRespAndResetHistory(Type::ChatRoom, Room("g1", "c1"), nullptr, nullptr,
                                              nullptr);
    FramePass();
    // Only the single was given a completion. The entry is the code's number, a space and the
    // session mark.
    EXPECT_EQ(completions, std::vector<std::string>{"2000 0:u1"});
    EXPECT_TRUE(game.creates.empty());
    EXPECT_FALSE(game.lists.empty());

    // The game's own request through the module answers the slot as well.
    std::vector<std::string> gameCompletion;
    Hub()->RecentConversationByUid(
        "u2",
        [&](Code, Conversation c, std::string) { gameCompletion.push_back(c->SessionMark()); },
        nullptr);
    // Index 1, because the lookup of u1 above was the first uid query.
    AnswerUid(1, Code::CODE_SUCCEED, Profile("u2", "r2", "9"));
    Settle();
    EXPECT_EQ(gameCompletion, std::vector<std::string>{"0:u2"});
    ASSERT_EQ(game.creates.size(), 1u);
    EXPECT_EQ(game.creates[0].conversation->SessionMark(), "0:u2");
}

// Creating a single again for the same uid puts a new object in place of the old one instead of
// updating it, and the count stays at one.
TEST_F(CreationTest, ASingleMadeByUidReplacesTheCachedOne) {
    Topic()->CreateSingleByUid("u1", nullptr, nullptr);
    AnswerUid(0, Code::CODE_SUCCEED, Profile("u1", "r1", "9"));
    auto before = Topic()->SingleBySessionId("0:u1");
    // Marks the old object with a message, so that the null NewestMsg further down shows nothing
    // was carried over.
    Topic()->UpdateNewestConversationByMsgStruct(before, Msg("m1", 1));
    Topic()->CreateSingleByUid("u1", nullptr, nullptr);
    AnswerUid(1, Code::CODE_SUCCEED, Profile("u1", "r1", "9"));
    auto after = Topic()->SingleBySessionId("0:u1");
    // before still holds the old object, so its address cannot be reused and the comparison is
    // reliable.
    EXPECT_NE(after, before);
    EXPECT_EQ(after->NewestMsg, nullptr);
    EXPECT_EQ(Topic()->SingleCount(), 1);

    std::vector<std::string> failures;
    Topic()->CreateSingleByUid("u9", nullptr, [&](Code code, Conversation c, std::string text) {
        // " conv " would appear if a failure came with a conversation; the expected "2006 nobody"
        // shows that it does not.
        failures.push_back(std::to_string(static_cast<int>(code)) + (c ? " conv " : " ") + text);
    });
    AnswerUid(2, Code::CODE_NOT_FOUND, nullptr, "nobody");
    EXPECT_EQ(failures, std::vector<std::string>{"2006 nobody"});
}

// A room is joined on the server first; only the success stores it, enters it on the connection,
// resets its history and requests its snapshot. The rest covers a live duplicate, a room deleted
// earlier and a refused join.
TEST_F(CreationTest, AChatRoomIsJoinedThenStoredEnteredAndAnswered) {
    BindCreate();
    Hub()->RecentConversationCreate(Type::ChatRoom, "c1", "9", RoomArgs("world", "c1"), nullptr);
    ASSERT_EQ(chatRoom->joins.size(), 1u);
    EXPECT_EQ(chatRoom->joins[0].roomType, "world");
    EXPECT_EQ(chatRoom->joins[0].title, "Hall");
    AnswerJoin(0, Code::CODE_SUCCEED, "g1");
    Settle();
    ASSERT_EQ(game.creates.size(), 1u);
    EXPECT_EQ(game.creates[0].code, Code::CODE_SUCCEED);
    // The mark is built from type, room type and custom id, while the session id "1:g1" uses the
    // group id. Deletes and lookups by mark need the former, history and send times the latter.
    EXPECT_EQ(game.creates[0].conversation->Mark(), "ChatRoom:world:c1");
    EXPECT_EQ(connection->CountCalls("RoomInto g1"), 1);
    EXPECT_EQ(history->calls, std::vector<std::string>{"reset 1:g1"});
    ASSERT_EQ(connection->Histories().size(), 1u) << "its snapshot is asked for";

    // Live: -81 and a refresh. Soft-deleted: joined again and replaced.
    BindCreate();
    Hub()->RecentConversationCreate(Type::ChatRoom, "c1", "9", RoomArgs("world", "c1"), nullptr);
    Settle();
    ASSERT_EQ(game.creates.size(), 2u);
    EXPECT_EQ(game.creates[1].code, Code::CODE_OPERATION_TOO_FREQUENTLY);
    EXPECT_EQ(game.creates[1].text,
              "want CreateRc exist type ChatRoom RoomType world targetId c1 ");
    auto first = Topic()->ChatRoomBySessionId("1:g1");
    // Removal leaves the room no longer live, so the duplicate check lets the next create through
    // to a second join.
    ASSERT_TRUE(Topic()->RemoveChatRoomByConversation(first));
    BindCreate();
    Hub()->RecentConversationCreate(Type::ChatRoom, "c1", "9", RoomArgs("world", "c1"), nullptr);
    ASSERT_EQ(chatRoom->joins.size(), 2u);
    AnswerJoin(1, Code::CODE_SUCCEED, "g1");
    // first keeps the removed object alive, so a different address means that a new one was
    // stored.
    EXPECT_NE(Topic()->ChatRoomBySessionId("1:g1"), first);
    // Status 0 is a live conversation; a deleted one has -1.
    EXPECT_EQ(Topic()->ChatRoomBySessionId("1:g1")->ConversationStatus, 0);

    // The server's refusal is answered with its code and text.
    BindCreate();
    Hub()->RecentConversationCreate(Type::ChatRoom, "c2", "9", RoomArgs("world", "c2"), nullptr);
    // Index 2 and not 3, because the duplicate create was answered without a join.
    AnswerJoin(2, Code::CODE_MEMBER_UPPER_LIMITED, "", "full");
    Settle();
    EXPECT_EQ(game.creates.back().code, Code::CODE_MEMBER_UPPER_LIMITED);
    EXPECT_EQ(game.creates.back().text, "full");
}

// The same recorded lookup is answered twice: first with an extra of an unexpected type, which
// must fail, then with an empty extra, which must store and enter the room.
TEST_F(CreationTest, PullingARoomByIdAndTheWrongExtra) {
    std::vector<std::string> answers;
    // Writes code, session mark and text into one string, with "-" for a missing conversation, so
    // that a single comparison checks order and content.
    auto note = [&](Code code, Conversation c, std::string text) {
        answers.push_back(std::to_string(static_cast<int>(code)) + " " +
                          (c ? c->SessionMark() : "-") + " " + text);
    };
    Hub()->RecentConversationPullChatRoom("g5", note, nullptr);
    ASSERT_EQ(connection->Finds().size(), 1u);
    auto reply = std::make_shared<GroupFindResponse>();
    reply->mutable_group()->set_groupid("g5");
    reply->mutable_group()->set_customid("c5");
    reply->mutable_group()->set_type("guild");
    connection->Finds()[0].callback(Code::CODE_SUCCEED, "ok", reply,
                                    std::make_shared<GroupFindRequest>(), std::any(42));
    connection->Finds()[0].callback(Code::CODE_SUCCEED, "ok", reply,
                                    std::make_shared<GroupFindRequest>(), std::any());
    Settle();
    EXPECT_EQ(answers, (std::vector<std::string>{
                           "2001 - CsdkChatConversationTopic.PullChatRoomByRoomId extra type error",
                           "2000 1:g5 ok"}));
    // The reply does not set a server id, so the stored value has to be filled in on the client.
    auto room = Topic()->ChatRoomBySessionId("1:g5")->ChatRoomStruct();
    EXPECT_EQ(room->ServerId, "9") << "from the authentication manager";
    EXPECT_EQ(connection->CountCalls("RoomInto g5"), 1);
}

// A single is deleted without waiting for a server reply: the answer comes after Settle, and the
// history, the synced conversation and the send time are each cleared once.
TEST_F(CreationTest, DeletingASingle) {
    Topic()->CreateSingleByUid("u1", nullptr, nullptr);
    AnswerUid(0, Code::CODE_SUCCEED, Profile("u1", "r1", "9"));
    BindDelete();
    Hub()->RecentConversationDelete(Type::Single, "Single:u1");
    Settle();
    ASSERT_EQ(game.deletes.size(), 1u);
    EXPECT_EQ(game.deletes[0].code, Code::CODE_SUCCEED);
    // The answer still carries the conversation, now with the deleted status -1.
    EXPECT_EQ(game.deletes[0].conversation->ConversationStatus, -1);
    EXPECT_EQ(history->calls, std::vector<std::string>{"remove 0:u1"});
    EXPECT_EQ(connection->CountCalls("DeleteConversationSync 0:u1"), 1);
    EXPECT_EQ(connection->CountCalls("SessionMarkSendTimeClean 0:u1"), 1);

    // Soft-deleted: no longer live.
    BindDelete();
    Hub()->RecentConversationDelete(Type::Single, "Single:u1");
    Settle();
    EXPECT_EQ(game.deletes.back().text, "type Single mark Single:u1 not exist");
}

// Three deletes of the same room get a refusal, a success with an unusable extra, and a proper
// success. Only the last may remove the room; after the first two it must still be found, or the
// next delete would not post a quit.
TEST_F(CreationTest, DeletingAChatRoomQuitsItOnTheServerFirst) {
    Topic()->AddChatRoomByResp(Type::ChatRoom, Room("g1", "c1"), nullptr);
    connection->ClearCalls();
    BindDelete();
    Hub()->RecentConversationDelete(Type::ChatRoom, "ChatRoom:world:c1");
    ASSERT_EQ(chatRoom->quits.size(), 1u);
    EXPECT_EQ(chatRoom->quits[0].roomId, "g1");
    AnswerQuit(0, Code::CODE_NOT_JOIN_GROUP, "not in");
    Settle();
    EXPECT_EQ(game.deletes.back().code, Code::CODE_NOT_JOIN_GROUP);
    EXPECT_EQ(game.deletes.back().text, "not in");
    EXPECT_NE(Topic()->QueryByMark(Type::ChatRoom, "ChatRoom:world:c1"), nullptr) << "still live";

    BindDelete();
    Hub()->RecentConversationDelete(Type::ChatRoom, "ChatRoom:world:c1");
    // The code is a success, but the extra holds a string where the conversation is expected, so
    // there is nothing to delete and the game gets an error text.
    AnswerQuit(1, Code::CODE_SUCCEED, "", std::any(std::string("wrong")));
    Settle();
    EXPECT_EQ(game.deletes.back().text, "QuitRoomStruct not use arg: CsdkChatConversation");

    BindDelete();
    Hub()->RecentConversationDelete(Type::ChatRoom, "ChatRoom:world:c1");
    AnswerQuit(2, Code::CODE_SUCCEED);
    Settle();
    EXPECT_EQ(game.deletes.back().code, Code::CODE_SUCCEED);
    EXPECT_EQ(Topic()->QueryByMark(Type::ChatRoom, "ChatRoom:world:c1"), nullptr);
    // Three attempts give two leave calls on the connection but one sync and one send-time clean,
    // so leaving the connection's room does not by itself mean that the conversation was deleted.
    EXPECT_EQ(connection->CountCalls("RoomQuit g1"), 2);
    EXPECT_EQ(connection->CountCalls("DeleteConversationSync 1:g1"), 1);
    EXPECT_EQ(connection->CountCalls("SessionMarkSendTimeClean 1:g1"), 1);
}

// The server's list decides which rooms remain. Rooms on it are entered again without being quit
// first; a cached room absent from it is quit on the connection and is no longer live.
TEST_F(CreationTest, TheServersRoomListReplacesTheCachedRooms) {
    Topic()->AddChatRoomByResp(Type::ChatRoom, Room("g1", "c1"), nullptr);
    Topic()->AddChatRoomByResp(Type::ChatRoom, Room("g2", "c2"), nullptr);
    // Storing the two rooms may already have recorded calls, so they are cleared to let the counts
    // show the list update alone.
    connection->ClearCalls();
    auto g1 = std::make_shared<CsdkChatGroupResp>(Room("g1", "c1"));
    auto g2 = std::make_shared<CsdkChatGroupResp>(Room("g2", "c2"));
    Topic()->UpdateChatRoomByRemoteList({g1, g2});
    EXPECT_EQ(connection->CountCalls("RoomQuit g1") + connection->CountCalls("RoomQuit g2"), 0);
    EXPECT_EQ(connection->CountCalls("RoomInto g1"), 1);
    EXPECT_EQ(connection->CountCalls("RoomInto g2"), 1);

    // g1 is left out this time, so it alone must go while g2 stays.
    Topic()->UpdateChatRoomByRemoteList({g2});
    EXPECT_EQ(connection->CountCalls("RoomQuit g1"), 1);
    EXPECT_EQ(Topic()->QueryByMark(Type::ChatRoom, "ChatRoom:world:c1"), nullptr);
    EXPECT_NE(Topic()->QueryByMark(Type::ChatRoom, "ChatRoom:world:c2"), nullptr);
}

// The lookup succeeds only after the hub was disposed. The waiting game request still gets its one
// answer, CODE_AUTH_NOT_PASS, and the profile is not stored.
TEST_F(CreationTest, ACompletionAfterTheHubStoppedChangesNothingAndAnswersOnce) {
    auto ticket = BindCreate();
    Hub()->RecentConversationCreate(Type::Single, "r1", "9",
                                    std::make_shared<CsdkSingleConversationArgs>("r1", "9"),
                                    nullptr, ticket);
    // Taken before Dispose and held here, so that the store can still be inspected once the hub
    // has stopped.
    auto topic = Topic();
    Hub()->Dispose();
    AnswerRole(0, Code::CODE_SUCCEED, Profile("u1", "r1", "9"));
    Settle();
    ASSERT_EQ(game.creates.size(), 1u);
    EXPECT_EQ(game.creates[0].code, Code::CODE_AUTH_NOT_PASS);
    EXPECT_EQ(topic->SingleCount(), 0);
}

}  // namespace
}  // namespace vorn::chat::testing
