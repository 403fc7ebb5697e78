/*
 * Drives the conversation store through the fixture's Topic() and Hub(), then checks the static
 * key converters of CsdkConversationUtil. A store test seeds rooms, singles or customs and
 * compares what listings and lookups return, mostly by pointer or by session mark. Two kinds of
 * key are in play: the session mark, such as "0:u1" or "1:g1", and the client mark, such as
 * "Single:u1" or "ChatRoom:world:c1", which goes through a separate mapping. Soft deletion,
 * eviction and Dispose each leave different parts of that state behind, so the tests query the
 * same conversation by several routes.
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

// The base SetUp has to finish before Start, so each test body begins on a fixture that is already
// started.
struct StoreTest : DataFixture {
    void SetUp() override {
        DataFixture::SetUp();
        Start();
    }
    // Builds the conversation from a profile (uid "u1" gives role id "ru1" on server "9"), loads
    // it as local data and returns the same pointer, which lets later lookups be compared with it
    // by identity.
    Conversation Single(const std::string& uid) {
        auto c = CsdkConversationUtil::ParseConversationByUserProfile(Profile(uid, "r" + uid, "9"),
                                                                      nullptr);
        Topic()->LoadByLocal({c});
        return c;
    }
    // Keeps the list's order, so one comparison checks both which conversations are present and
    // how they are sorted. A null entry is not tolerated.
    static std::vector<std::string> Marks(const ConversationList& list) {
        std::vector<std::string> marks;
        for (const auto& c : list) marks.push_back(c->SessionMark());
        return marks;
    }
};

TEST_F(StoreTest, ListingOrderAndWhatItLeavesOut) {
    auto room = Topic()->AddChatRoomByResp(Type::ChatRoom, Room("g1", "c1"), nullptr);
    Single("u1");
    Single("0");  // "0:0" is never listed
    Topic()->CreateSystem(Type::Custom, "sys", nullptr, nullptr);
    Topic()->AddChatRoomByResp(Type::ChatRoom, Room("g2", "c2"), nullptr);
    // Rooms come first, then singles, then customs, whatever the order of arrival: "sys" was
    // created before g2 and is still last.
    EXPECT_EQ(Marks(Topic()->All()), (std::vector<std::string>{"1:g1", "1:g2", "0:u1", "3:sys"}));
    EXPECT_NE(Topic()->SingleBySessionId("0:0"), nullptr);

    // A soft-deleted room leaves the listings but stays findable by session mark.
    ASSERT_TRUE(Topic()->RemoveChatRoomByConversation(room));
    EXPECT_EQ(Marks(Topic()->All()), (std::vector<std::string>{"1:g2", "0:u1", "3:sys"}));
    EXPECT_EQ(Marks(Topic()->AllChatRoom()), std::vector<std::string>{"1:g2"});
    EXPECT_EQ(Topic()->RecentConversationBySessionMark("1:g1"), room);
    // The hub's lookup hides the soft-deleted room that the topic's lookup by the same mark still
    // returns.
    EXPECT_EQ(Hub()->RecentConversationBySessionMark("1:g1"), nullptr);
    // The exclusion of "0:0" belongs to All; AllSingle still lists it.
    EXPECT_EQ(Marks(Topic()->AllSingle()), (std::vector<std::string>{"0:u1", "0:0"}));
}

TEST_F(StoreTest, LookupsByClientMark) {
    Topic()->CreateSystem(Type::Custom, "sys", nullptr, nullptr);
    // Only customs cached: Query answers nothing, the custom is found by mark only.
    EXPECT_EQ(Topic()->Query(true, Type::Custom, "sys", false, "", ""), nullptr);
    EXPECT_EQ(Topic()->Query(true, Type::Single, "sys", false, "", ""), nullptr);
    EXPECT_NE(Topic()->QueryByMark(Type::Custom, "3:sys"), nullptr);

    auto single = Single("u1");
    EXPECT_EQ(Topic()->Query(false, Type::Single, "u1", false, "", ""), single);
    EXPECT_EQ(Topic()->Query(false, Type::Single, "other", true, "u1", ""), single)
        << "a cross-server query goes by uid";
    // A single is cached by now, yet Query still gives null for the custom, so QueryByMark remains
    // its route.
    EXPECT_EQ(Topic()->Query(false, Type::Custom, "sys", false, "", ""), nullptr);
    auto room = Topic()->AddChatRoomByResp(Type::ChatRoom, Room("g1", "c1", "world"), nullptr);
    // The last argument must match the room's type, because the client mark is built from both:
    // "world" and "c1" give "ChatRoom:world:c1". With an empty type the same custom id finds
    // nothing.
    EXPECT_EQ(Topic()->Query(false, Type::ChatRoom, "c1", false, "", "world"), room);
    EXPECT_EQ(Topic()->Query(false, Type::ChatRoom, "c1", false, "", ""), nullptr);
    EXPECT_EQ(Topic()->QueryByMark(Type::ChatRoom, "ChatRoom:world:c1"), room);

    ASSERT_TRUE(Topic()->RemoveSingleByConversation(single));
    // Query's first argument decides whether soft-deleted conversations count: false hides the
    // removed single, true returns it. The lookups by mark split the same way, the client mark
    // hiding it and the session mark still finding it.
    EXPECT_EQ(Topic()->Query(false, Type::Single, "u1", false, "", ""), nullptr);
    EXPECT_EQ(Topic()->Query(true, Type::Single, "u1", false, "", ""), single);
    EXPECT_EQ(Topic()->QueryByMark(Type::Single, "Single:u1"), nullptr);
    EXPECT_EQ(Topic()->QueryBySessionMark(Type::Single, "0:u1"), single);
}

TEST_F(StoreTest, TheTwentyFirstRoomEvictsTheLeastRecentAndItsStaleMappingFindsNothing) {
    // Rooms g1 to g20 fill the cache. Reading g1 just before the last add makes g2 the least
    // recently used, so adding g21 pushes out g2 and the count stays at 20.
    for (int i = 1; i <= 21; ++i) {
        const auto n = std::to_string(i);
        if (i == 21) Topic()->ChatRoomBySessionId("1:g1");  // a use keeps g1 recent
        Topic()->AddChatRoomByResp(Type::ChatRoom, Room("g" + n, "c" + n), nullptr);
    }
    EXPECT_EQ(Topic()->ChatRoomCount(), 20);
    EXPECT_NE(Topic()->ChatRoomBySessionId("1:g1"), nullptr);
    EXPECT_EQ(Topic()->ChatRoomBySessionId("1:g2"), nullptr);
    EXPECT_EQ(Topic()->MappingCount(), 21) << "the mapping still holds the evicted room";
    EXPECT_EQ(Topic()->QueryByMark(Type::ChatRoom, "ChatRoom:world:c2"), nullptr);
    // Asking for deleted rooms as well does not help: an evicted room is gone from the cache, not
    // merely flagged as removed.
    EXPECT_EQ(Topic()->Query(true, Type::ChatRoom, "c2", false, "", "world"), nullptr);
}

TEST_F(StoreTest, NewestMessagesAndTheirSequences) {
    auto single = Single("u1");
    Topic()->UpdateNewestConversationByMsgStruct(single, Msg("m5", 5));
    // The game receives its list only once the pending work has run, so Settle must come before
    // game.lists is read.
    Settle();
    ASSERT_FALSE(game.lists.empty()) << "a newest message is reported at once";
    // A message with sequence 0 does not replace the newest message, so m5 stays, but its
    // description and time are taken over: "VT:voice" becomes "[voice]" and the time becomes 7777.
    auto zero = Msg("m6", 0);
    zero->msgType = "VT:voice";
    zero->time = 7777;
    Topic()->UpdateNewestConversationByMsgStruct(single, zero);
    Topic()->Edit(single, [](const CsdkChatConversation& c) {
        EXPECT_EQ(c.NewestMsg->msgId, "m5");
        EXPECT_EQ(c.NewestSimpleDesc, "[voice]");
        EXPECT_EQ(c.NewestTime, 7777);
    });

    // A sender other than the local user refreshes the peer's profile.
    auto fromPeer = Msg("m7", 7);
    fromPeer->fromUser = std::make_shared<CsdkCharUserBaseInfo>();
    fromPeer->fromUser->uid = "u1";
    fromPeer->fromUser->roleName = "Peer";
    fromPeer->fromUser->roleId = "ru1";
    fromPeer->fromUser->serverId = "9";
    Topic()->UpdateNewestConversationByMsgStruct(single, fromPeer);
    EXPECT_EQ(single->UserProfile()->roleName, "Peer");
    // No uid is set here; role id "r500" on server "9" is enough for the message to count as the
    // local user's own. The update sets IsSelfMsg on the passed object and leaves the peer's
    // profile alone, so the name stays "Peer" and not "Me".
    auto fromSelf = Msg("m8", 8);
    fromSelf->fromUser = std::make_shared<CsdkCharUserBaseInfo>();
    fromSelf->fromUser->roleId = "r500";
    fromSelf->fromUser->serverId = "9";
    fromSelf->fromUser->roleName = "Me";
    Topic()->UpdateNewestConversationByMsgStruct(single, fromSelf);
    EXPECT_TRUE(fromSelf->IsSelfMsg);
    EXPECT_EQ(single->UserProfile()->roleName, "Peer");

    Topic()->UpdateNewestConversationByMsgStructWithOut(single, "m8");
    EXPECT_EQ(fromSelf->status, 1);
}

TEST_F(StoreTest, TheGameHoldsCopiesThatTheStoreNeverWrites) {
    auto single = Single("u1");
    Topic()->UpdateNewestConversationByMsgStruct(single, Msg("m1", 1));
    Settle();
    ASSERT_FALSE(game.lists.empty());
    // The copy has to be deep: the conversation, its newest message and its profile are each
    // expected to be a different object from the store's.
    auto held = game.lists.back().at(0);
    EXPECT_NE(held, single);
    EXPECT_NE(held->NewestMsg, single->NewestMsg);
    EXPECT_NE(held->UserProfile(), single->UserProfile());

    // These three calls change the newest message and the deletion state in the store. Were any of
    // it shared, held would show m2 or a changed ConversationStatus.
    Topic()->UpdateNewestConversationByMsgStruct(single, Msg("m2", 2));
    Topic()->UpdateNewestConversationByMsgStructWithOut(single, "m2");
    ASSERT_TRUE(Topic()->RemoveSingleByConversation(single));
    EXPECT_EQ(held->NewestMsg->msgId, "m1");
    EXPECT_EQ(held->ConversationStatus, 0);
    auto query = Hub()->RecentConversationQuery(Type::Single, "u1", "");
    EXPECT_EQ(query, nullptr);
}

TEST_F(StoreTest, DisposeEmptiesTheConversationsButLeavesTheMapping) {
    Single("u1");
    Topic()->CreateSystem(Type::Custom, "sys", nullptr, nullptr);
    auto topic = Topic();
    topic->Dispose();
    EXPECT_EQ(topic->SingleCount() + topic->CustomCount() + topic->ChatRoomCount(), 0);
    // One mapping entry each for "u1" and "sys" survives. A lookup by client mark still ends in
    // null, since the conversation it leads to is gone.
    EXPECT_EQ(topic->MappingCount(), 2);
    EXPECT_EQ(topic->QueryByMark(Type::Single, "Single:u1"), nullptr);
    EXPECT_TRUE(topic->All().empty());
}

TEST(ConversationUtilTest, KeysAndRecords) {
    using U = CsdkConversationUtil;
    // For a single, "0:" is taken out wherever it occurs, not just at the front: "0:u10:" loses
    // its first two and its last two characters and leaves "u1". A custom mark is not converted
    // and comes back behind an error prefix.
    EXPECT_EQ(U::ConvertSessionMark2TargetId(Type::Single, "0:u10:"), "u1");
    EXPECT_EQ(U::ConvertSessionMark2TargetId(Type::Group, "1:g1"), "g1");
    EXPECT_EQ(U::ConvertSessionMark2TargetId(Type::Custom, "3:x"), "errSessionMark:3:x");
    // The split is made at the first colon only, so an id may itself contain colons. An unknown
    // type number, a missing colon or an empty string gives an empty result.
    auto info = U::ConvertSessionId2CsdkChatConversationInfo("1:g:1");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->type, Type::ChatRoom);
    EXPECT_EQ(info->id, "g:1");
    EXPECT_FALSE(U::ConvertSessionId2CsdkChatConversationInfo("7:g1"));
    EXPECT_FALSE(U::ConvertSessionId2CsdkChatConversationInfo("g1"));
    EXPECT_FALSE(U::ConvertSessionId2CsdkChatConversationInfo(""));
    auto mark = U::ConvertSession2CsdkChatConversationSessionMark(3, "x");
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->sessionMark, "3:x");
    EXPECT_FALSE(U::ConvertSession2CsdkChatConversationSessionMark(2, "x"));

    zezedu::client::v2::dto::message::model::MessageGroup group;
    group.set_groupid("g1");
    group.set_type("world");
    // A group without a custom id is rejected, because the client mark needs one. Once it is set,
    // the session mark comes from the group id and the client mark from type and custom id.
    EXPECT_EQ(U::ConvertConversationChatRoomFromMessageGroupSample(group, "p", "9"), nullptr);
    group.set_customid("c1");
    auto conversation = U::ConvertConversationChatRoomFromMessageGroupSample(group, "p", "9");
    ASSERT_NE(conversation, nullptr);
    EXPECT_EQ(conversation->SessionMark(), "1:g1");
    EXPECT_EQ(conversation->Mark(), "ChatRoom:world:c1");
    auto record = U::ConvertConversation2GroupResp(conversation.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->serverId, "9");
    EXPECT_EQ(U::ConvertConversation2GroupResp(nullptr), nullptr);
}

}  // namespace
}  // namespace vorn::chat::testing
