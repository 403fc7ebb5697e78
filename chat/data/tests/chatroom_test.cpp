/*
 * Drives the real chat-room service against a fake connection that records each request instead of
 * sending it. A test makes a request, picks the recorded post by operation name and index, and
 * plays the server by calling the stored callback with a code and reply of its choice. What the
 * caller hears is collected in answers, and what the room watchers hear in changes. Watcher events
 * are delivered later on the main thread, so tests run Finish or Settle before they read changes.
 * Post indices keep counting through a test, so a second request of the same kind is answered as
 * index 1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/data/chatroom/CsdkDataChatRoom.h"
#include "chat/data/tests/DataFixture.h"
#include "engine/core/LogCapture.h"

namespace vorn::chat::testing {
namespace {

using Code = CsdkChatCode;
using Op = CsdkChatGroupOperator;
namespace group = zezedu::client::v2::dto::group;

// One call of the caller's callback. Creates, joins and quits share the same list, so its size is
// the total number of answers and shows a duplicate as well as a missing one.
struct Answer {
    Code code;
    std::string text;
};
// One watcher event, with the ids copied out of the group response so that a test can read them
// after the response is gone. Both ids are empty when the event carried no response.
struct Change {
    Code code;
    Op op;
    std::string customId, groupId;
};

// The real chat-room service over the fake connection.
struct ChatRoomTest : DataFixture {
    // A second owner of the service next to the hub. A test about the service outliving its hub
    // has to reset this first, or the service would stay alive through it.
    std::shared_ptr<CsdkDataChatRoom> rooms;
    std::vector<Answer> answers;
    std::vector<Change> changes;  // main thread

    // The order matters: the base SetUp comes first because the captures below copy its fakes at
    // that moment, SetParts comes before Start so that the hub is built from these parts, and
    // Hub() is asked for its service only after Start.
    void SetUp() override {
        DataFixture::SetUp();
        CsdkDataServiceParts parts;
        parts.connection = [c = connection] { return c; };
        // The one real part among fakes. It is a factory that makes a new service for the hub it
        // is given, so a service taken from an earlier hub does not belong to the one after a
        // restart.
        parts.chatRoom = [](CsdkDataServiceParts::Hub hub) {
            return std::make_shared<CsdkDataChatRoom>(hub);
        };
        parts.history = [h = history](CsdkDataServiceParts::Hub) { return h; };
        parts.senderFilter = [f = filter] { return f; };
        parts.msgObserver = [o = observer](CsdkDataServiceParts::Hub) { return o; };
        parts.sender = [s = sender](CsdkDataServiceParts::Hub, bool) { return s; };
        CsdkDataService::SetParts(std::move(parts));
        Start();
        rooms = std::dynamic_pointer_cast<CsdkDataChatRoom>(Hub()->DataChatRoom());
        CsdkChatRoomDp::AddChatRoomChange([this](const Code& code, const Op& op,
                                                 const std::shared_ptr<CsdkChatGroupResp>& r,
                                                 const std::string&) {
            changes.push_back({code, op, r ? r->customId : "", r ? r->groupId : ""});
        });
    }
    CsdkChatRoomDp::ChartRoomCreate OnRoom() {
        return [this](const Code& code, const std::string& text, const Conversation&) {
            answers.push_back({code, text});
        };
    }
    CsdkChatRoomDp::ChartRoomQuit OnQuit() {
        return [this](const Code& code, const std::string& text) {
            answers.push_back({code, text});
        };
    }
    // Plays the server's reply to a recorded create or join. Call selects the stored callback's
    // signature, Resp and Req the message types. A group is filled in only on success; with
    // another code the reply pointer stays null, so code under test that reads the group without
    // checking would crash here.
    template <class Call, class Resp, class Req>
    void AnswerRoom(const std::string& op, size_t index, Code code, const std::string& groupId,
                    const std::string& customId) {
        // at() throws when the request was not made, so a missing post ends the test here instead
        // of reading past the list.
        auto post = connection->Posts(op).at(index);
        std::shared_ptr<Resp> reply;
        if (code == Code::CODE_SUCCEED) {
            reply = std::make_shared<Resp>();
            reply->mutable_group()->set_groupid(groupId);
            reply->mutable_group()->set_customid(customId);
            reply->mutable_group()->set_type("world");
        }
        // The extra and both callbacks go back exactly as they came with the request; they tie
        // this reply to its caller, also when a create turns into a join.
        post.Callback<Call>()(code, "text", reply, std::make_shared<Req>(), post.extra, post.onJoin,
                              post.onCreate);
    }
    void AnswerCreate(size_t index, Code code, const std::string& groupId = "g1") {
        AnswerRoom<ICsdkDataConnection::GroupCreateCall, group::GroupCreateResponse,
                   group::GroupCreateRequest>("GroupCreate", index, code, groupId, "c1");
    }
    void AnswerJoin(size_t index, Code code, const std::string& groupId = "g1") {
        AnswerRoom<ICsdkDataConnection::GroupJoinCall, group::GroupJoinResponse,
                   group::GroupJoinRequest>("GroupJoin", index, code, groupId, "c1");
    }
    // The reply is null even on success, so the outcome of a quit has to come from the code and
    // the extra alone.
    void AnswerQuit(size_t index, Code code) {
        auto post = connection->Posts("GroupQuit").at(index);
        post.Callback<ICsdkDataConnection::GroupQuitCall>()(
            code, "text", nullptr, std::make_shared<group::GroupQuitRequest>(), post.extra);
    }
    // The store's answer to the joined room's snapshot and history requests, then the frames.
    void Finish() { Settle(); }
};

// The server refuses the create because the room exists, and the service then posts a join by
// itself. That join's success has to reach the create's caller as one answer and the watchers as a
// Create, not a Join.
TEST_F(ChatRoomTest, ACreateOfAnExistingRoomEndsInAJoinThatAnswersTheCreate) {
    CsdkChatRoomCreatArg args("world", "c1");
    rooms->CreatList(&args, OnRoom());
    AnswerCreate(0, Code::CODE_GROUP_CREATE_EXISTS);
    ASSERT_EQ(connection->Posts("GroupJoin").size(), 1u);
    AnswerJoin(0, Code::CODE_SUCCEED);
    Finish();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].code, Code::CODE_SUCCEED);
    // The replies carry "text", so this wording comes from the service and shows that the create's
    // path was taken.
    EXPECT_EQ(answers[0].text, "create success");
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().code, Code::CODE_SUCCEED);
    EXPECT_EQ(changes.back().op, Op::Create);
    // A chat room's session id is "1:" followed by the group id, here the "g1" of the join reply.
    EXPECT_TRUE(Topic()->ChatRoomBySessionId("1:g1"));
}

// Sign-out while a create or join is on its way: the hub, the only other owner of the service,
// is gone when the reply comes, and the caller still hears one answer.
TEST_F(ChatRoomTest, ACreateOrJoinInFlightAtSignOutAnswersOnce) {
    // reply is the code the server sends after sign-out, answered the one the caller must hear.
    struct Case {
        const char* name;
        bool create;
        Code reply, answered;
    };
    // Replies that would need the hub to go on, a success or an existing room, turn into
    // CODE_ERROR. Refusals and failures are already final and keep their own code.
    const Case cases[] = {
        {"create accepted", true, Code::CODE_SUCCEED, Code::CODE_ERROR},
        {"create of an existing room", true, Code::CODE_GROUP_CREATE_EXISTS, Code::CODE_ERROR},
        {"create refused", true, Code::CODE_MEMBER_UPPER_LIMITED, Code::CODE_MEMBER_UPPER_LIMITED},
        {"create failed", true, Code::CODE_SYSTEM_ERROR, Code::CODE_SYSTEM_ERROR},
        {"join accepted", false, Code::CODE_SUCCEED, Code::CODE_ERROR},
    };
    rooms.reset();  // the hub's only
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case disposes its hub, so the next one needs a new start and has to fetch the
        // service from the new hub.
        Start();
        answers.clear();
        const char* op = c.create ? "GroupCreate" : "GroupJoin";
        // Posts pile up over the cases, so the size before the request is the index the request
        // will get: the third create is answered as index 2.
        const size_t index = connection->Posts(op).size();
        const size_t joins = connection->Posts("GroupJoin").size();
        {
            // The block drops the local reference before Dispose, leaving the hub as the last
            // owner. The argument objects die here too, so the reply is handled without them.
            auto service = std::dynamic_pointer_cast<CsdkDataChatRoom>(Hub()->DataChatRoom());
            CsdkChatRoomCreatArg createArgs("world", "c1");
            CsdkChatRoomJoinArg joinArgs("world", "c1", "Hall");
            if (c.create)
                service->CreatList(&createArgs, OnRoom());
            else
                service->JoinList(&joinArgs, OnRoom());
        }
        Hub()->Dispose();
        if (c.create)
            AnswerCreate(index, c.reply);
        else
            AnswerJoin(index, c.reply);
        Settle();
        // Only a join case adds a join. An existing room found after sign-out must not send the
        // follow-up join it would send on a live hub.
        EXPECT_EQ(connection->Posts("GroupJoin").size(), joins + (c.create ? 0 : 1));
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].code, c.answered);
    }
}

// A system error is answered at once and the request is also kept for a replay. The replay has no
// caller left to tell, but its success still reaches the watchers as a Create.
TEST_F(ChatRoomTest, AFailureForTheRetryListAnswersTheGameOnceAndReplaysSilently) {
    CsdkChatRoomCreatArg args("world", "c1");
    rooms->CreatList(&args, OnRoom());
    AnswerCreate(0, Code::CODE_SYSTEM_ERROR);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].code, Code::CODE_SYSTEM_ERROR);
    Advance(5.5);  // the 5 s replay
    auto creates = connection->Posts("GroupCreate");
    ASSERT_EQ(creates.size(), 2u);
    // Index 1 is the replayed request; index 0 was the one that failed.
    AnswerCreate(1, Code::CODE_SUCCEED);
    Finish();
    EXPECT_EQ(answers.size(), 1u);  // the game heard only the first failure
    EXPECT_EQ(changes.back().op, Op::Create);
    EXPECT_EQ(changes.back().code, Code::CODE_SUCCEED);
}

// A refusal reaches both the caller and the watchers with the server's code, and the log line for
// the reply is checked as well.
TEST_F(ChatRoomTest, RefusedJoinsAnswerWithTheirCode) {
    LogHelperScope logging;
    // The capture has to be open before the reply, because the line is written while the reply is
    // handled.
    engine::LogCapture log;
    CsdkChatRoomJoinArg args("world", "c1", "Hall");
    rooms->JoinList(&args, OnRoom());
    AnswerJoin(0, Code::CODE_MEMBER_UPPER_LIMITED);
    // The join request travels as the reply's extra; the line shows no C++ type for it.
    EXPECT_TRUE(log.Contains("CsdkDataChatRoom.OnGroupJoin=> code:CODE_MEMBER_UPPER_LIMITED"));
    // Checks each matching line, not just the first. The Contains check above keeps this loop from
    // passing merely because nothing matched.
    for (const auto& line : log.Lines()) {
        if (line.text.find("CsdkDataChatRoom.OnGroupJoin=>") == std::string::npos) continue;
        EXPECT_TRUE(line.text.ends_with(" | extra:")) << line.text;
    }
    Finish();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].code, Code::CODE_MEMBER_UPPER_LIMITED);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].op, Op::Join);
    // A refused join has a null reply, so this custom id can only stem from the request; the group
    // id, which only the server knows, stays empty.
    EXPECT_EQ(changes[0].customId, "c1");
    EXPECT_TRUE(changes[0].groupId.empty());

    // Null arguments are answered within the call, so the text can be read without a reply or
    // Settle.
    rooms->JoinList(nullptr, OnRoom());
    EXPECT_EQ(answers.back().text, "args is null or count 0");
}

TEST_F(ChatRoomTest, QuitsOfRoomsInAndOutOfTheStore) {
    // Not in the store, answered 2000: the game hears 2000, the watchers 4001.
    CsdkChatRoomQuitArg absent("world", "c9", "g9");
    rooms->QuitList(&absent, OnQuit());
    AnswerQuit(0, Code::CODE_SUCCEED);
    Finish();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].code, Code::CODE_SUCCEED);
    EXPECT_EQ(changes.back().code, Code::CODE_NOT_JOIN_GROUP);

    // A failed forced quit of a stored room removes it, its history and send time, and leaves
    // the room on the connection.
    Topic()->AddChatRoomByResp(CsdkChatConversationType::ChatRoom, Room("g1", "c1"), nullptr);
    Finish();
    // Clears the recorded calls so that the counts below cover the quit alone. The posts are kept,
    // which is why the next quit is index 1.
    connection->ClearCalls();
    CsdkChatRoomQuitArg stored("world", "c1", "g1");
    rooms->QuitList(&stored, OnQuit());
    AnswerQuit(1, Code::CODE_SYSTEM_ERROR);
    Finish();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].code, Code::CODE_SYSTEM_ERROR);
    EXPECT_EQ(changes.back().code, Code::CODE_SYSTEM_ERROR);
    EXPECT_EQ(changes.back().op, Op::Quit);
    EXPECT_EQ(connection->CountCalls("SessionMarkSendTimeClean 1:g1"), 1);
    EXPECT_EQ(connection->CountCalls("RoomQuit g1"), 1);
    EXPECT_NE(std::find(history->calls.begin(), history->calls.end(), "remove 1:g1"),
              history->calls.end());

    // An empty room type is refused within the call, before a quit is posted, so there is nothing
    // to answer.
    CsdkChatRoomQuitArg bad("", "c1", "g1");
    rooms->QuitList(&bad, OnQuit());
    EXPECT_EQ(answers.back().text, "some arg error please check RoomType or CustomId ");
}

// The expected flags fit (pageNo + 1) * pageSize < total with pages counted from 0: 20 < 20 is
// false, 20 < 21 and 30 < 31 are true. The last case gives 4,000,000,002, which would wrap to
// -294,967,294 in 32 bits and wrongly report more.
TEST_F(ChatRoomTest, MemberPagingHasMoreInSixtyFourBits) {
    struct Case {
        int32_t pageNo, pageSize, total;
        bool more;
    };
    const std::vector<Case> cases = {
        {0, 20, 20, false}, {0, 20, 21, true}, {2, 10, 31, true}, {2'000'000'000, 2, 5, false}};
    auto room = std::make_shared<CsdkChatRoomStruct>("world", "g1", "c1");
    for (size_t i = 0; i < cases.size(); ++i) {
        CsdkChatRoomMemberArgs args(room);
        args.pageNo = cases[i].pageNo;
        args.pageSize = cases[i].pageSize;
        // Collects the flags instead of keeping the last, so the size also proves that the
        // callback ran exactly once, inside the post's callback below.
        std::vector<bool> more;
        rooms->ChatRoomMember(args, [&](const Code& code, const auto&, const int64_t&,
                                        const bool& m, const std::string&, const std::any&) {
            EXPECT_EQ(code, Code::CODE_SUCCEED);
            more.push_back(m);
        });
        auto post = connection->Posts("ChatRoomMembers").at(i);
        auto reply = std::make_shared<group::GroupUserListResponse>();
        // One member is returned whatever the page size, so the flag has to follow the page
        // numbers and total, not the length of the list.
        reply->add_list()->mutable_base()->set_uid("u");
        reply->mutable_page()->set_total(cases[i].total);
        post.Callback<ICsdkDataConnection::GroupMembersCall>()(
            Code::CODE_SUCCEED, "", reply, std::make_shared<group::GroupUserListRequest>(),
            post.extra);
        ASSERT_EQ(more.size(), 1u);
        EXPECT_EQ(more[0], cases[i].more) << "case " << i;
    }
}

// The conversation starts without a TopStruct. A successful pin has to create one instead of
// assuming it is there, and take its time from the server's reply.
TEST_F(ChatRoomTest, ASuccessfulPinWithoutALocalRecordCreatesIt) {
    Topic()->AddChatRoomByResp(CsdkChatConversationType::ChatRoom, Room("g1", "c1"), nullptr);
    auto conversation = Topic()->ChatRoomBySessionId("1:g1");
    ASSERT_FALSE(Topic()->Edit(conversation, [](CsdkChatConversation& c) { return c.TopStruct; }));
    std::vector<Code> codes;
    Hub()->ConversationSetTop(
        conversation, 1,
        [&](const Code& code, const Conversation&, const std::string&) { codes.push_back(code); });
    auto post = connection->Posts("SetConvatsationTop").at(0);
    auto reply = std::make_shared<zezedu::client::v3beta::dto::message::SessionSortResponse>();
    reply->set_time(777);
    // The extra is empty and neither message names the conversation, so the callback itself must
    // know which one was pinned.
    post.Callback<ICsdkDataConnection::SessionSortCall>()(
        Code::CODE_SUCCEED, "", reply,
        std::make_shared<zezedu::client::v3beta::dto::message::SessionSortRequest>(), {});
    EXPECT_EQ(codes, (std::vector<Code>{Code::CODE_SUCCEED}));
    auto top = Topic()->Edit(conversation, [](CsdkChatConversation& c) { return c.TopStruct; });
    ASSERT_TRUE(top);
    EXPECT_EQ(top->status, ConversationTopStatusEnum::Enable);
    EXPECT_EQ(top->topTime, 777);
}

}  // namespace
}  // namespace vorn::chat::testing
