/*
 * Checks the keys that chat records build from their ids, and when a built key is kept or built
 * again. Conversations take their ids from a profile or a room, which the two helpers create, and
 * room conversations also take a message count from CsdkStaticSetting. Those settings belong to
 * the whole process, so the conversation tests share a fixture that resets them. The later tests
 * cover session and user marks, text forms that must not reveal secrets, constructor defaults, and
 * a sortable list of children.
 */
#include <gtest/gtest.h>

#include <memory>

#include "chat/foundation/entities/CsdkChatConnInitArgs.h"
#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkChatConversationArgs.h"
#include "chat/foundation/entities/CsdkChatFriendArgs.h"
#include "chat/foundation/entities/CsdkChatGroupResp.h"
#include "chat/foundation/entities/CsdkChatRoomBaseArg.h"
#include "chat/foundation/entities/CsdkChatTreeViewItemData.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkChatUserProfileFetchArg.h"
#include "chat/foundation/entities/CsdkSessionData.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"
#include "engine/core/LogCapture.h"

namespace vorn::chat {
namespace {

// The defaults place every profile in role "r1" on server "s1". The key table below relies on
// this: its "r1" and "s1" for a single chat come from here.
std::shared_ptr<CsdkChatUserProfile> Profile(const std::string& uid,
                                             const std::string& roleId = "r1",
                                             const std::string& serverId = "s1") {
    auto p = std::make_shared<CsdkChatUserProfile>();
    p->uid = uid;
    p->roleId = roleId;
    p->serverId = serverId;
    return p;
}

// The two ids end up in different keys: roomId goes into SessionMark, customId into the Mark of a
// chat room.
std::shared_ptr<CsdkChatRoomStruct> Room(const std::string& type, const std::string& roomId,
                                         const std::string& customId) {
    return std::make_shared<CsdkChatRoomStruct>(type, roomId, customId);
}

class ConversationKeysTest : public ::testing::Test {
protected:
    // Runs even when a test stops at a failed ASSERT, so a room count table set by one test cannot
    // reach the next.
    void TearDown() override { CsdkStaticSetting::ResetToDefaults(); }
};

TEST_F(ConversationKeysTest, KeysByKindAsATable) {
    using T = CsdkChatConversationType;
    struct Row {
        T type;
        bool withProfile, withRoom;
        const char *sessionMark, *mark, *target, *targetV3, *server;
    };
    // A chat room uses roomId for its session mark but type and customId for its mark. Custom
    // builds both from roomId and reports no server, although its room has "s7". Group gets a
    // profile and a room and still has empty marks, while System answers "unknown!". TargetIDV3
    // differs from TargetID for Single, with role in place of uid, and for Custom, with the type
    // number in front.
    const Row rows[] = {
        {T::Single, true, false, "0:u1", "Single:u1", "u1", "r1", "s1"},
        {T::ChatRoom, false, true, "1:r9", "ChatRoom:world:c1", "c1", "c1", "s7"},
        {T::Custom, false, true, "3:r9", "3:r9", "r9", "3:r9", ""},
        {T::Group, true, true, "", "", "unknown", "unknown", ""},
        {T::System, false, false, "unknown!", "unknown!", "unknown", "unknown", ""},
    };
    for (const Row& r : rows) {
        CsdkChatConversation cc(r.type);
        if (r.withProfile) cc.SetUserProfile(Profile("u1"));
        if (r.withRoom) {
            // The constructor takes no server, so it is set here, before the conversation receives
            // the room.
            auto room = Room("world", "r9", "c1");
            room->ServerId = "s7";
            cc.SetChatRoomStruct(room);
        }
        SCOPED_TRACE(ToString(r.type));
        EXPECT_EQ(cc.SessionMark(), r.sessionMark);
        EXPECT_EQ(cc.Mark(), r.mark);
        EXPECT_EQ(cc.TargetID(), r.target);
        EXPECT_EQ(cc.TargetIDV3(), r.targetV3);
        EXPECT_EQ(cc.ServerID(), r.server);
    }
}

TEST_F(ConversationKeysTest, BuiltKeysAreKept) {
    CsdkChatConversation cc(CsdkChatConversationType::Single);
    auto p = Profile("u1");
    cc.SetUserProfile(p);
    EXPECT_EQ(cc.SessionMark(), "0:u1");
    EXPECT_EQ(cc.Mark(), "Single:u1");
    // Changes the uid in the profile the conversation was given and then replaces that profile.
    // Neither may alter the keys, because both were built from "u1" when first read.
    p->uid = "u2";
    cc.SetUserProfile(Profile("u3"));
    EXPECT_EQ(cc.SessionMark(), "0:u1");
    EXPECT_EQ(cc.Mark(), "Single:u1");
    EXPECT_EQ(cc.ToString(), "sessionmark:0:u1 | Mark:Single:u1  NewestMsg:");
}

// A key from an empty id is answered but not kept: the conversation gets its real key once
// the id is known, and two such conversations never share "0:" for good.
TEST_F(ConversationKeysTest, KeyFromAnEmptyIdIsNotKept) {
    CsdkChatConversation single(CsdkChatConversationType::Single);
    EXPECT_EQ(single.SessionMark(), "0:");  // no profile yet: no crash
    EXPECT_EQ(single.Mark(), "Single:");
    // This profile's uid is empty at first and is filled in later on the same object. "0:" was not
    // stored, so the next read builds "0:u5" from the new id.
    auto p = Profile("");
    single.SetUserProfile(p);
    EXPECT_EQ(single.SessionMark(), "0:");
    p->uid = "u5";
    EXPECT_EQ(single.SessionMark(), "0:u5");
    EXPECT_EQ(single.Mark(), "Single:u5");

    CsdkChatConversation room(CsdkChatConversationType::ChatRoom);
    EXPECT_EQ(room.SessionMark(), "1:");
    // A room's mark has two parts after the kind, type and customId, so with no room set there are
    // two colons and nothing between or after them.
    EXPECT_EQ(room.Mark(), "ChatRoom::");
    room.SetChatRoomStruct(Room("world", "r1", "c1"));
    EXPECT_EQ(room.SessionMark(), "1:r1");
    EXPECT_EQ(room.Mark(), "ChatRoom:world:c1");
}

TEST_F(ConversationKeysTest, SetUserProfileFromSenderFillsOrCreatesTheProfile) {
    CsdkChatConversation cc(CsdkChatConversationType::Single);
    CsdkCharUserBaseInfo info;
    info.uid = "u9";
    info.roleId = "r9";
    info.roleName = "Nine";
    info.serverId = "s9";
    info.gender = 2;
    cc.SetUserProfile(info);  // no profile before: one is made
    ASSERT_NE(cc.UserProfile(), nullptr);
    EXPECT_EQ(cc.UserProfile()->roleName, "Nine");
    auto existing = Profile("old");
    existing->actToken = "t";
    cc.SetUserProfile(existing);
    // This time a profile is already held. The conversation makes a new record that keeps what the
    // sender does not name, such as actToken, and takes the sender's values for the rest.
    cc.SetUserProfile(info);
    const auto updated = cc.UserProfile();
    EXPECT_EQ(updated->uid, "u9");
    EXPECT_EQ(updated->gender, 2);
    EXPECT_EQ(updated->actToken, "t");  // what the copy does not name stays
    // The record held before may be another holder's (the profile cache's, read on the
    // socket's thread): it is replaced, not written into.
    EXPECT_NE(updated, existing);
    EXPECT_EQ(existing->uid, "old");
}

TEST_F(ConversationKeysTest, RoomCountGoesIntoAnOwnConfigurationNotTheSharedDefault) {
    // Only room types listed here bring a count. "world" has a usable one, "guild" a negative one,
    // and the type "other" used further down has none.
    CsdkStaticSetting::SetChatRoomNestMsgCountByType(CsdkMap<int>{{"world", 12}, {"guild", -4}});
    CsdkChatConversation world(CsdkChatConversationType::ChatRoom);
    CsdkChatConversation other(CsdkChatConversationType::ChatRoom);
    // Conf() is compared by pointer: equal means the two conversations hold the very same
    // configuration object.
    EXPECT_EQ(world.Conf(), other.Conf());  // both on the shared default
    world.SetChatRoomStruct(Room("world", "r1", "c1"));
    // Setting the room gave this conversation its own configuration. Writing 12 into the shared
    // one would have changed the count of every conversation that still uses the default.
    EXPECT_NE(world.Conf(), other.Conf());
    EXPECT_EQ(world.Conf()->NewestMsgItemCount(), 12);
    EXPECT_EQ(other.Conf()->NewestMsgItemCount(), 0);
    EXPECT_EQ(CsdkStaticSetting::ConversationConfDefault()->NewestMsgItemCount(), 0);
    EXPECT_EQ(world.Conf()->NewestMsgItemCount(), 12);  // a read of the default leaves it

    CsdkChatConversation guild(CsdkChatConversationType::ChatRoom);
    guild.SetChatRoomStruct(Room("guild", "r2", "c2"));
    EXPECT_EQ(guild.Conf()->NewestMsgItemCount(), 0);  // negative count stored as 0

    // An own configuration is written in place.
    auto own = std::make_shared<CsdkChatConversationConf>();
    CsdkChatConversation mine(CsdkChatConversationType::ChatRoom, own);
    mine.SetChatRoomStruct(Room("world", "r3", "c3"));
    // The same pointer as before: a configuration passed in by the caller is not replaced, so the
    // caller sees the 12 through own.
    EXPECT_EQ(mine.Conf(), own);
    EXPECT_EQ(own->NewestMsgItemCount(), 12);

    CsdkChatConversation plain(CsdkChatConversationType::ChatRoom);
    plain.SetChatRoomStruct(Room("other", "r4", "c4"));
    // A room type with no count leaves the conversation on the shared default, so no separate
    // configuration is made for it.
    EXPECT_TRUE(CsdkStaticSetting::IsConversationConfDefault(plain.Conf().get()));
}

TEST(CsdkChatConversationConfTest, NegativeCountStoresZero) {
    CsdkChatConversationConf conf;
    conf.SetNewestMsgItemCount(-5);
    EXPECT_EQ(conf.NewestMsgItemCount(), 0);
    conf.SetNewestMsgItemCount(12);
    EXPECT_EQ(conf.NewestMsgItemCount(), 12);
    // Coming after 12, this shows that a negative count overwrites the old value with 0 and is not
    // simply ignored.
    conf.SetNewestMsgItemCount(-3);
    EXPECT_EQ(conf.NewestMsgItemCount(), 0);
}

TEST(CsdkSessionDataTest, Marks) {
    // The constructor accepts this local type, so it depends on these three accessors and not on
    // one particular class.
    struct Key {  // the protocol's session key shape
        std::string serverid() const { return "s1"; }
        std::string targetid() const { return "t1"; }
        int sessiontype() const { return 0; }
    };
    CsdkSessionData fromKey{Key{}};
    EXPECT_EQ(fromKey.sessionType, CsdkChatConversationType::Single);
    EXPECT_EQ(fromKey.Mark(), "s1:0:t1");
    // Mark was already built as server, type number and target, so a later change of targetID does
    // not reach it.
    fromKey.targetID = "t2";
    EXPECT_EQ(fromKey.Mark(), "s1:0:t1");
    // Without ids the mark is empty text, not separators with nothing between them.
    EXPECT_EQ(CsdkSessionData().Mark(), "");
    // The target is passed first but written last: "t", 3 and "s" become "s:3:t".
    EXPECT_EQ(CsdkSessionData::ConverMark("t", 3, "s"), "s:3:t");
    EXPECT_EQ(CsdkSessionData::SingleSessionMark("t", "s"), "s:0:t");
    EXPECT_EQ(CsdkSessionData::ChatroomSessionMark("t", "s"), "s:1:t");
}

TEST(CsdkChatGroupRespTest, MarksAndRoomMask) {
    CsdkChatGroupResp g;
    g.type = "world";
    g.customId = "c1";
    g.groupId = "g5";
    EXPECT_EQ(g.Mark(CsdkChatConversationType::ChatRoom), "ChatRoom:world:c1");
    // A group reply answers with the chat room's mark for Group as well. The mark comes from type
    // and customId, whereas SessionMark uses groupId.
    EXPECT_EQ(g.Mark(CsdkChatConversationType::Group), "ChatRoom:world:c1");
    EXPECT_EQ(g.Mark(CsdkChatConversationType::Single), "");
    EXPECT_EQ(g.Marks(), "ChatRoom:world:c1");
    EXPECT_EQ(g.SessionMark(), "1:g5");

    // The capture must exist before the room does, because the warning is written while the room
    // is being constructed.
    engine::LogCapture log;
    // An empty customId brings a warning but not a failure: the room is built and can be used.
    CsdkChatRoomStruct room("world", "r1", "");
    room.ServerId = "s3";
    EXPECT_EQ(log.Count(engine::LogKind::Warning,
                        "CsdkChatRoomStruct Create function error,null ex type =world , roomId = "
                        "r1, customId = "),
              1);
    EXPECT_EQ(room.CustomId(), "");
    EXPECT_EQ(room.Mask(), "s3");
    CsdkChatRoomStruct full("world", "r1", "c1");
    // Still one line in total, so a room with both ids adds no warning.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(CsdkChatUserProfileTest, UserMarkBuiltOnceAndCopyData) {
    CsdkChatUserProfile p;
    p.serverId = "s1";
    p.roleId = "r7";
    EXPECT_EQ(p.ChatUserMark(), "s1.r7");
    p.roleId = "r8";
    // The mark is built on the first read and then kept, so the new roleId does not show in it.
    EXPECT_EQ(p.ChatUserMark(), "s1.r7");
    CsdkChatUserProfile q;
    q.roleId = "r7";
    // A missing server is no obstacle here: the mark is still built, with nothing before the dot.
    EXPECT_EQ(q.ChatUserMark(), ".r7");

    p.actToken = "secret";
    p.isFriend = 1;
    CsdkCharUserBaseInfo info;
    info.uid = "u2";
    info.roleId = "x";
    info.serverId = "y";
    info.roleName = "N";
    // Copies the sender's data into this same record. Members the sender lacks, such as actToken
    // and isFriend, stay, and so does the mark already built: it remains "s1.r7" although the
    // sender's own mark is "y.x".
    p.CopyData(info);
    EXPECT_EQ(p.uid, "u2");
    EXPECT_EQ(p.roleName, "N");
    EXPECT_EQ(p.actToken, "secret");
    EXPECT_EQ(p.isFriend, 1);
    EXPECT_EQ(p.ChatUserMark(), "s1.r7");
    EXPECT_EQ(info.ChatUserMark(), "y.x");
}

TEST(CsdkChatUserProfileTest, TextFormsCarryNoSecrets) {
    CsdkChatUserProfile p;
    p.gender = 1;
    p.roleName = "Ann";
    p.serverId = "s1";
    p.version = 3;
    p.avatarUrl = "a.png";
    p.actToken = "ACT-SECRET";
    EXPECT_EQ(p.ToString(),
              "gender = 1, roleName = Ann, serverId = s1,version = 3,blocked = 0,avatarUrl = "
              "a.png,onlineStatus = ");
    CsdkChatProfile extra;
    extra.extra["b"] = "2";
    extra.extra["a"] = "1";
    // Entries appear in the order they were added, b before a, with no separator between one entry
    // and the next.
    EXPECT_EQ(extra.ToString(), "key :b  value :2key :a  value :1");

    CsdkChatConnInitArgs init("p1", "PRODUCT-KEY");
    init.SetHttpUrl("http://127.0.0.1:1");
    CsdkChatConnAuthArgs auth("s1", "r7");
    auth.Token = "TOKEN-SECRET";
    CsdkChatConnAuthTokenArgs code("s1", "AUTH-CODE");
    CsdkChatAuthorization authz("p1", "s1", "u1", "TOKEN-SECRET");
    EXPECT_EQ(auth.ToString(), "roleid:r7 | serverId:s1");
    // The code is replaced by a fixed "***", which does not even reveal its length.
    EXPECT_EQ(code.ToString(), "_authcode:*** | serverId:s1");
    // Every text is searched for every secret, not just its own. A new text form or secret should
    // be added to these lists, otherwise nothing here covers it.
    for (const std::string& text :
         {p.ToString(), init.ToString(), auth.ToString(), code.ToString(), authz.ToString()}) {
        for (const char* secret : {"ACT-SECRET", "PRODUCT-KEY", "TOKEN-SECRET", "AUTH-CODE"}) {
            EXPECT_EQ(text.find(secret), std::string::npos) << text;
        }
    }
}

TEST(CsdkChatConnArgsTest, RoleNameFallbackAndDefaults) {
    CsdkChatConnAuthArgs auth("s1", "r7");
    EXPECT_EQ(auth.RoleName(), "RoleID: r7");
    // An empty name counts as no name, so RoleName goes on building its fallback from the role id.
    auth.SetRoleName("");
    EXPECT_EQ(auth.RoleName(), "RoleID: r7");
    auth.SetRoleName("Ann");
    EXPECT_EQ(auth.RoleName(), "Ann");
    CsdkChatConnInitArgs init("p", "k");
    EXPECT_EQ(init.ServerUrl(), "");
    EXPECT_EQ(init.HttpUrl(), "");
}

TEST(CsdkEntityDefaultsTest, ConstructorsSetTheirDefaults) {
    CsdkChatFriendArgs paged(2, 30);
    EXPECT_EQ(paged.pageNo, 2);
    EXPECT_EQ(paged.pageSize, 30);
    EXPECT_EQ(paged.city, "");
    EXPECT_EQ(paged.keywords, "");
    // With only a page number given, the page size is 10 and showAssets is 1.
    EXPECT_EQ(CsdkChatFriendArgs(1).pageSize, 10);
    EXPECT_EQ(CsdkChatFriendArgs(1).showAssets, 1);
    EXPECT_EQ(CsdkChatFriendArgs("p", "s", 3, 40).pageSize, 40);
    EXPECT_TRUE(CsdkChatRoomQuitArg("world", "c1", "g1").ForceOut);
    // A null argument is accepted here, and the page size still gets its default.
    EXPECT_EQ(CsdkChatRoomMemberArgs(nullptr).pageSize, 10);
    EXPECT_EQ(CsdkCacheMsgGroupArgs().Pagesize, 10);
    EXPECT_EQ(CsdkSingleConversationArgs("r", "s").ConversationAction,
              CsdkChatConversationAction::Join);
    EXPECT_EQ(CsdkChatRoomConversationArgs("world", "c").ConversationAction,
              CsdkChatConversationAction::Join);

    CsdkChatUserProfileFetchArg fetch("r1", "s1");
    fetch.IsUseCache = true;
    EXPECT_EQ(fetch.ToString(), "RoleID = r1 , isuseCache = True");
    CsdkChatUserProfileFetchArgForCs cs("r1", "s2");
    EXPECT_EQ(cs.ToString(), "RoleID = r1 , isuseCache = False  ,serverid:s2");
    EXPECT_EQ(CsdkChatUserProfileFetchArgByUid("u1").ToString(), "uid:u1");
    // The batch forms print how many role ids they hold, not the ids themselves.
    EXPECT_EQ(CsdkChatUserProfileBatchFetchArg({"a", "b"}).ToString(),
              "RoleIdArrays:2, isuseCache = False");
    EXPECT_EQ(CsdkChatUserProfileBatchFetchArgForCs({"a"}, "s3").ToString(),
              "RoleIds:1, isuseCache = False   serverid:s3");
}

TEST(CsdkChatTreeViewItemDataTest, ChildrenAndSorting) {
    CsdkChatTreeViewItemData tree;
    auto item = [](const std::string& name, int sort) {
        auto i = std::make_shared<CsdkChatTreeItemData>();
        i->roleName = name;
        i->Sort = sort;
        return i;
    };
    // The children go in with Sort 3, 1, 2, and their names are not in order either, so neither
    // sort below can pass by doing nothing.
    tree.AddChild(item("apple", 3));
    tree.AddChild(item("Banana", 1));
    tree.AddChild(item("", 2));
    EXPECT_EQ(tree.ChildCount(), 3);
    // Valid indexes are 0 to 2. One step outside at either end gives null, so callers can test the
    // pointer instead of the index.
    EXPECT_EQ(tree.GetChild(-1), nullptr);
    EXPECT_EQ(tree.GetChild(3), nullptr);
    // Names are compared by character code: the empty name comes first, and "Banana" precedes
    // "apple" because capital letters have lower codes than small ones. Ignoring case would swap
    // the two.
    tree.SortByRoleName();
    EXPECT_EQ(tree.GetChild(0)->roleName, "");
    EXPECT_EQ(tree.GetChild(1)->roleName, "Banana");
    EXPECT_EQ(tree.GetChild(2)->roleName, "apple");
    // After the sort by name the Sort values stand as 2, 1, 3, so this call has to move items
    // again to get 1, 2, 3.
    tree.SortGroupData();
    EXPECT_EQ(tree.GetChild(0)->Sort, 1);
    EXPECT_EQ(tree.GetChild(2)->Sort, 3);
}

}  // namespace
}  // namespace vorn::chat
