/*
 * Exercises the chat settings at three levels: process-wide static values, the role and uid lookup
 * caches, and the manager built for one connection. The static holders outlive a test, so two
 * fixtures reset the ones they touch, while the cache tests work on a local object and need no
 * fixture. The connection manager also publishes what it is given into the static chat settings,
 * and its tests read a value back through both. Much of the checking concerns which of two writes
 * wins, since several setters keep the first value and others clamp or merge.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "chat/foundation/settings/CsdkChatSettingConnMrg.h"
#include "chat/foundation/settings/CsdkChatSettingMrg.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"
#include "chat/foundation/settings/CsdkUserMappingMrg.h"
#include "chat/foundation/utils/VornDevicesUtils.h"
#include "chat/foundation/utils/VornMd5Encipher.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPreferences.h"

namespace vorn::chat {
namespace {

// Several setters under test ignore a second call, so a value left over from an earlier test would
// make the next test's first call look ignored. The fixture resets on both sides of a test for
// that reason.
class StaticSettingTest : public ::testing::Test {
protected:
    void SetUp() override { CsdkStaticSetting::ResetToDefaults(); }
    void TearDown() override {
        CsdkStaticSetting::ResetToDefaults();
        // The first-wins check on the chat setting object needs an empty holder, and the
        // connection tests further down write to the same holder, so it is emptied here after each
        // test.
        CsdkChatSettingMrg::ResetToDefaults();
    }
};

// The default checks have to come before the setter rows, because both work on the same static
// values and the first row already changes the 200 read at the top.
TEST_F(StaticSettingTest, DefaultsAndLowerBounds) {
    EXPECT_EQ(CsdkStaticSetting::ConversationCacheSingleMaxSize(), 200);
    EXPECT_EQ(CsdkStaticSetting::ConversationCacheChatRoomMaxSize(), 20);
    EXPECT_EQ(CsdkStaticSetting::ConversationCacheGroupMaxSize(), 30);
    EXPECT_EQ(CsdkStaticSetting::ConversationCacheCustomMaxSize(), 5);
    EXPECT_FALSE(CsdkStaticSetting::MsgResend());
    EXPECT_EQ(CsdkStaticSetting::MsgObserverNew(), 20);
    EXPECT_EQ(CsdkStaticSetting::MsgObserverNewLimit(), 5);
    EXPECT_EQ(CsdkStaticSetting::MsgHistoryEachCacheSize(), 30);
    EXPECT_EQ(CsdkStaticSetting::FrameNotifyDelayTimems(), 200.0f);
    // The default is an empty map and not a null pointer, so it can be dereferenced here without a
    // check. The version mark on the next line is different: it stays null until it has been set.
    EXPECT_TRUE(CsdkStaticSetting::ChatRoomNestMsgCountByType()->empty());
    EXPECT_EQ(CsdkStaticSetting::VersionMark(), nullptr);
    EXPECT_EQ(CsdkStaticSetting::MaxUserProfileCacheSize, 1500);

    // Plain function pointers suffice because the setters and getters are static. The pair must
    // belong to the same setting, or the row would read back a value it did not write.
    struct Row {
        void (*set)(int);
        int (*get)();
        int in, stored;
    };
    // The rows probe each lower bound from below, at the bound or just above it. For the chat room
    // cache the floor is 3: -5 and 2 are both stored as 3, 3 stays 3, and 4 stays 4. For the
    // single conversation cache the floor is 20, so 0 becomes 20 and 21 is kept.
    const Row rows[] = {
        {CsdkStaticSetting::SetConversationCacheSingleMaxSize,
         CsdkStaticSetting::ConversationCacheSingleMaxSize, 0, 20},
        {CsdkStaticSetting::SetConversationCacheSingleMaxSize,
         CsdkStaticSetting::ConversationCacheSingleMaxSize, 20, 20},
        {CsdkStaticSetting::SetConversationCacheSingleMaxSize,
         CsdkStaticSetting::ConversationCacheSingleMaxSize, 21, 21},
        {CsdkStaticSetting::SetConversationCacheChatRoomMaxSize,
         CsdkStaticSetting::ConversationCacheChatRoomMaxSize, -5, 3},
        {CsdkStaticSetting::SetConversationCacheChatRoomMaxSize,
         CsdkStaticSetting::ConversationCacheChatRoomMaxSize, 2, 3},
        {CsdkStaticSetting::SetConversationCacheChatRoomMaxSize,
         CsdkStaticSetting::ConversationCacheChatRoomMaxSize, 3, 3},
        {CsdkStaticSetting::SetConversationCacheChatRoomMaxSize,
         CsdkStaticSetting::ConversationCacheChatRoomMaxSize, 4, 4},
        {CsdkStaticSetting::SetConversationCacheGroupMaxSize,
         CsdkStaticSetting::ConversationCacheGroupMaxSize, 2, 3},
        {CsdkStaticSetting::SetConversationCacheGroupMaxSize,
         CsdkStaticSetting::ConversationCacheGroupMaxSize, 4, 4},
        {CsdkStaticSetting::SetMsgObserverNew, CsdkStaticSetting::MsgObserverNew, 10, 10},
        {CsdkStaticSetting::SetMsgObserverNew, CsdkStaticSetting::MsgObserverNew, 11, 11},
        {CsdkStaticSetting::SetMsgObserverNewLimit, CsdkStaticSetting::MsgObserverNewLimit, 0, 1},
        {CsdkStaticSetting::SetMsgObserverNewLimit, CsdkStaticSetting::MsgObserverNewLimit, 2, 2},
        {CsdkStaticSetting::SetMsgHistoryEachCacheSize, CsdkStaticSetting::MsgHistoryEachCacheSize,
         4, 5},
        {CsdkStaticSetting::SetMsgHistoryEachCacheSize, CsdkStaticSetting::MsgHistoryEachCacheSize,
         6, 6},
    };
    // Rows for one setting overwrite each other, so their order matters. The first row expects 20
    // where the default was 200, which a setter that simply refused low input would fail.
    for (const Row& r : rows) {
        r.set(r.in);
        EXPECT_EQ(r.get(), r.stored) << r.in;
    }
    // The delay is held between 100 and 5000: 50 is raised to 100, 6000 is cut to 5000, and 250.5
    // passes with its fraction. NaN compares false with everything, so an ordinary pair of bound
    // checks could let it through; it has to end up as 100. Only the first element names the pair
    // type, and the others take it from there.
    for (auto [in, out] : {std::pair{50.0f, 100.0f},
                           {100.0f, 100.0f},
                           {5000.0f, 5000.0f},
                           {6000.0f, 5000.0f},
                           {250.5f, 250.5f},
                           {std::nanf(""), 100.0f}}) {
        CsdkStaticSetting::SetFrameNotifyDelayTimems(in);
        // Exact comparison of floats is fine here because each expected value, 250.5 included, has
        // an exact binary form.
        EXPECT_EQ(CsdkStaticSetting::FrameNotifyDelayTimems(), out) << in;
    }
    CsdkStaticSetting::SetMsgResend(true);
    EXPECT_TRUE(CsdkStaticSetting::MsgResend());
}

// Merging is checked first as a pure function and then through the setter that merges into the
// stored map. Comparing shared pointers compares addresses, so the identity checks prove that no
// copy was made.
TEST_F(StaticSettingTest, MergeDictIntKeepsOrderAndIdentity) {
    using Map = CsdkStaticSetting::CountMap;
    auto dist = std::make_shared<const Map>(Map{{"a", 1}, {"b", 2}});
    auto source = std::make_shared<const Map>(Map{{"b", 5}, {"c", 7}});
    // On a shared key the second argument wins but the key keeps its old place: b changes from 2
    // to 5 and stays second, and the new key c goes to the end.
    auto merged = CsdkStaticSetting::MergeDictInt(dist, source);
    std::vector<std::pair<std::string, int>> entries(merged->begin(), merged->end());
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 5}, {"c", 7}}));
    auto empty = std::make_shared<const Map>();
    // When one side is null or empty there is nothing to merge, and the other side's own object is
    // returned. Callers may therefore receive the very map they passed in, which is why the maps
    // are const.
    EXPECT_EQ(CsdkStaticSetting::MergeDictInt(nullptr, source), source);
    EXPECT_EQ(CsdkStaticSetting::MergeDictInt(dist, nullptr), dist);
    EXPECT_EQ(CsdkStaticSetting::MergeDictInt(empty, source), source);
    EXPECT_EQ(CsdkStaticSetting::MergeDictInt(dist, empty), dist);

    CsdkStaticSetting::SetChatRoomNestMsgCountByType(
        source);  // into the empty map: the object itself
    EXPECT_EQ(CsdkStaticSetting::ChatRoomNestMsgCountByType(), source);
    // The stored map holds b=5 and c=7, so this call yields b=5, c=9 and d=1. Setting adds to and
    // overrides earlier counts; it does not replace the whole map.
    CsdkStaticSetting::SetChatRoomNestMsgCountByType(Map{{"c", 9}, {"d", 1}});
    EXPECT_EQ(CsdkStaticSetting::ChatRoomNestMsgCountByType()->at("c"), 9);
    EXPECT_EQ(CsdkStaticSetting::ChatRoomNestMsgCountByType()->at("b"), 5);
    EXPECT_EQ(source->at("c"), 7);  // the game's map is not written into
    // The pointer type is spelled out to pick the shared pointer overload over the one taking a
    // map. Passing null must leave readers with a usable map.
    CsdkStaticSetting::SetChatRoomNestMsgCountByType(std::shared_ptr<const Map>());
    EXPECT_NE(CsdkStaticSetting::ChatRoomNestMsgCountByType(), nullptr);
}

// Both marks keep their first real value, and they differ in what counts as one: an empty server
// mark can still be replaced.
TEST_F(StaticSettingTest, VersionMarksAreSetOnce) {
    CsdkStaticSetting::DimVersionMark("2022.3.1", "2.18.0.1",
                                      "0123456789abcdef0123456789abcdef01234567");
    // This second call must have no effect, which the values checked below confirm.
    CsdkStaticSetting::DimVersionMark("x", "y", "z");
    auto mark = CsdkStaticSetting::VersionMark();
    ASSERT_NE(mark, nullptr);
    // Keys are collected by iteration because looking them up would not reveal their order. The
    // engine version is the first argument yet the last key, so the entries follow neither
    // argument order nor the alphabet.
    std::vector<std::string> keys;
    for (const auto& [k, v] : *mark) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"client_api_version", "client_source_version",
                                              "client_engine_version"}));
    EXPECT_EQ(mark->at("client_api_version"), "2.18.0.1");
    EXPECT_EQ(mark->at("client_engine_version"), "2022.3.1");

    // An empty string is stored but does not use up the single assignment. The sequence "", "v1",
    // "v2" therefore ends at "v1".
    CsdkStaticSetting::DimVersionServerMark("");
    EXPECT_EQ(CsdkStaticSetting::VersionServerMark(), "");
    CsdkStaticSetting::DimVersionServerMark("v1");
    CsdkStaticSetting::DimVersionServerMark("v2");
    EXPECT_EQ(CsdkStaticSetting::VersionServerMark(), "v1");
}

// Each read returns the same object after setting it back to defaults. Whoever still holds it from
// an earlier read loses their changes: the 8 set through the first pointer is 0 after the second
// read.
TEST_F(StaticSettingTest, SharedDefaultConfigurationResetsOnEveryRead) {
    auto first = CsdkStaticSetting::ConversationConfDefault();
    first->SetNewestMsgItemCount(8);
    EXPECT_TRUE(CsdkStaticSetting::IsConversationConfDefault(first.get()));
    EXPECT_EQ(first->NewestMsgItemCount(), 8);
    auto second = CsdkStaticSetting::ConversationConfDefault();
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->NewestMsgItemCount(), 0);
}

TEST_F(StaticSettingTest, ChatSettingFirstWinsAndGroupCleanList) {
    // The capture must exist before the setters run, or their warnings would not be counted.
    engine::LogCapture log;
    auto first = std::make_shared<CsdkChatSetting>();
    CsdkChatSettingMrg::SetCsdkChatSetting(first);
    CsdkChatSettingMrg::SetCsdkChatSetting(std::make_shared<CsdkChatSetting>());
    EXPECT_EQ(CsdkChatSettingMrg::CsdkChatSetting(), first);
    // A count of exactly 1 shows both that the repeated call warned and that the first one did
    // not.
    EXPECT_EQ(log.Count(engine::LogKind::Warning, "do not SetCsdkChatSetting again"), 1);

    auto group = first->ChatGroupSetting();
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->GroupAutoCleanByType().has_value());
    // An empty list is refused with a warning, and the optional stays without a value, so a reader
    // can still tell "not configured" from a real list.
    group->SetGroupAutoCleanByType({});
    EXPECT_EQ(
        log.Count(engine::LogKind::Warning, "do not SetGroupAutoCleanByType with null or count 0"),
        1);
    EXPECT_FALSE(group->GroupAutoCleanByType().has_value());
    group->SetGroupAutoCleanByType({"world"});
    EXPECT_EQ(group->GroupAutoCleanByType()->at(0), "world");

    // The icon lookup answers an empty string in each case where it has nothing to give: no
    // configuration at all here, and later a group without an icon (guild) and an unknown group
    // (none).
    EXPECT_EQ(CsdkChatSettingMrg::GroupIcon("world"), "");
    auto configs = std::make_shared<CsdkChatSettingMrg::GroupConfigMap>();
    auto world = std::make_shared<CsdkChatGroupConfig>();
    world->iconUrl = "icon.png";
    (*configs)["world"] = world;
    (*configs)["guild"] = std::make_shared<CsdkChatGroupConfig>();
    CsdkChatSettingMrg::SetConfigConfig(configs);
    EXPECT_EQ(CsdkChatSettingMrg::GroupIcon("world"), "icon.png");
    EXPECT_EQ(CsdkChatSettingMrg::GroupIcon("guild"), "");
    EXPECT_EQ(CsdkChatSettingMrg::GroupIcon("none"), "");
}

// Each call makes a new object, so the pointer comparisons below tell apart two profiles even when
// their ids are equal.
std::shared_ptr<CsdkChatUserProfile> Profile(const std::string& uid, const std::string& roleId) {
    auto p = std::make_shared<CsdkChatUserProfile>();
    p->uid = uid;
    p->roleId = roleId;
    return p;
}

TEST(CsdkUserMappingMrgTest, SavesAndLooksUp) {
    CsdkUserMappingMrg mrg;
    auto p = Profile("u1", "r1");
    mrg.SaveRoleMappingByUid("r1", "u1", p);
    EXPECT_EQ(mrg.RoleMappingToUidByKey("r1"), "u1");
    EXPECT_EQ(mrg.RoleMappingUserProfile("r1"), p);  // the caller's object itself
    EXPECT_EQ(mrg.UidMappingUserProfile("u1"), p);

    // Each tuple leaves out exactly one of role, uid and profile, and any one gap must stop the
    // whole save. The missing profile is written as a typed empty pointer because all tuples in
    // the list need the same type.
    for (auto [role, uid, profile] :
         {std::tuple{"r2", "", p}, std::tuple{"", "u2", p},
          std::tuple{"r2", "u2", std::shared_ptr<CsdkChatUserProfile>()}}) {
        mrg.SaveRoleMappingByUid(role, uid, profile);
    }
    EXPECT_EQ(mrg.RoleMappingToUidByKey("r2"), "");
    EXPECT_EQ(mrg.UidMappingUserProfile("u2"), nullptr);

    // The batch form keeps no emptiness checks (empty ids land under the empty key) but skips
    // absent profiles instead of failing on them.
    auto empty = Profile("", "");
    // The null stands before the last entry, so finding the empty-id profile afterwards shows that
    // the loop went on past it.
    mrg.SaveRoleMappingByUid_BatchList({Profile("u3", "r3"), nullptr, empty});
    EXPECT_EQ(mrg.RoleMappingToUidByKey("r3"), "u3");
    EXPECT_EQ(mrg.UidMappingUserProfile(""), empty);

    auto byRole = Profile("u4", "r4");
    // Saving by role id alone fills just the role-to-profile cache. The checks below find r4
    // there, while the uid lookup gives null and the role-to-uid lookup gives an empty string.
    mrg.SaveProfileByRoleID(byRole);
    mrg.SaveProfileByRoleID(
        std::vector<std::shared_ptr<CsdkChatUserProfile>>{nullptr, Profile("u5", "r5")});
    mrg.SaveProfileByRoleID(std::shared_ptr<CsdkChatUserProfile>());
    EXPECT_EQ(mrg.RoleMappingUserProfile("r4"), byRole);
    EXPECT_EQ(mrg.UidMappingUserProfile("u4"), nullptr);
    EXPECT_EQ(mrg.RoleMappingToUidByKey("r4"), "");
    EXPECT_NE(mrg.RoleMappingUserProfile("r5"), nullptr);
}

// The role-to-uid and uid-to-profile lookups are backed by separate caches, each with its own
// order of use, so the same user can be gone from one and present in the other.
TEST(CsdkUserMappingMrgTest, EachCacheHoldsFifteenHundredAndEvictsOnItsOwn) {
    CsdkUserMappingMrg mrg;
    for (int i = 0; i < 1500; ++i) {
        const std::string n = std::to_string(i);
        mrg.SaveRoleMappingByUid("r" + n, "u" + n, Profile("u" + n, "r" + n));
    }
    EXPECT_EQ(mrg.RoleMappingToUidByKey("r0"), "u0");  // a use: r0 is now the most recent
    // This is entry 1501, so each cache must drop its least recently used one. The lookup above
    // refreshed r0 in the role-to-uid cache, which makes r1 the victim there, while the
    // uid-to-profile cache saw no such use and drops u0.
    mrg.SaveRoleMappingByUid("r1500", "u1500", Profile("u1500", "r1500"));
    EXPECT_EQ(mrg.RoleMappingToUidByKey("r0"), "u0");
    EXPECT_EQ(mrg.RoleMappingToUidByKey("r1"), "");
    EXPECT_EQ(mrg.UidMappingUserProfile("u0"), nullptr);  // not used in its cache: evicted
    EXPECT_NE(mrg.RoleMappingUserProfile("r1500"), nullptr);
}

TEST(CsdkUserMappingMrgTest, ConcurrentWritersAndReaders) {
    CsdkUserMappingMrg mrg;
    // Several threads may set this flag, so it is atomic. The checks inside the threads only
    // record a failure, and the test asserts once they have joined.
    std::atomic<bool> wrong{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop variable changes while the
        // threads run. It gives them separate key ranges: 0 to 499, 1000 to 1499 and so on.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                const std::string n = std::to_string(t * 1000 + i);
                mrg.SaveRoleMappingByUid("r" + n, "u" + n, Profile("u" + n, "r" + n));
                const std::string uid = mrg.RoleMappingToUidByKey("r" + n);
                // Four threads save 2000 users in caches that hold 1500, so an entry may already
                // be evicted when it is read back. A missing result is accepted; only a result
                // belonging to another user is wrong.
                if (!uid.empty() && uid != "u" + n) wrong = true;
                auto p = mrg.UidMappingUserProfile("u" + n);
                if (p && p->roleId != "r" + n) wrong = true;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_FALSE(wrong);
}

}  // namespace
}  // namespace vorn::chat

namespace vorn::chat {
namespace {

// The configuration mark contains part of the device id, so the fixture pins that id to a known
// value.
class SettingConnMrgTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerPreferences::OpenInMemory();
        // The device id is cached after it has been read, so the cached one is dropped for the
        // value stored next to take effect. The preferences are opened first because the new id is
        // written into them.
        VornDevicesUtils::ForgetCachedId();
        engine::PlayerPreferences::SetString(VornDevicesUtils::KeyDevicesID, "abcdef0123456789");
    }
    void TearDown() override {
        VornDevicesUtils::ForgetCachedId();
        CsdkChatSettingMrg::ResetToDefaults();
    }
};

// The mark is six hash characters, a dash and the first six characters of the device id, hence 6 +
// 1 + 6 = 13.
TEST_F(SettingConnMrgTest, ConfigMarkIsBuiltOnce) {
    CsdkChatSettingConnMrg mrg("http://127.0.0.1:8080", "127.0.0.1", true);
    // The hash input is the server address, a dot and the key of the first call.
    const std::string expected =
        VornMd5Encipher::GetMD5Hash("http://127.0.0.1:8080.a").substr(0, 6) + "-abcdef";
    EXPECT_EQ(mrg.ConfigMark("a"), expected);
    // A different key still returns the mark built for "a". The first call decides it for the
    // lifetime of the manager.
    EXPECT_EQ(mrg.ConfigMark("b"), expected);
    EXPECT_EQ(expected.size(), 13u);
    EXPECT_TRUE(mrg.UseGZip());
    EXPECT_EQ(mrg.FirstTcpServerDomain(), "127.0.0.1");
}

// A manager accepts one message configuration and one group configuration and ignores later ones.
// What it accepts also becomes visible through the static settings as the same object.
TEST_F(SettingConnMrgTest, ConfigurationsAreTakenOnceAndShared) {
    CsdkChatSettingConnMrg mrg("u", "h", false);
    auto first = std::make_shared<CsdkChatMessageConfig>();
    first->history = 1;
    mrg.InitMessageConfig(first);
    mrg.InitMessageConfig(std::make_shared<CsdkChatMessageConfig>());
    EXPECT_EQ(mrg.MessageConfig(), first);
    EXPECT_EQ(CsdkChatSettingMrg::MessageConfig(), first);

    // Before the groups arrive, the list is empty and a lookup gives null, so callers can ask
    // early.
    EXPECT_TRUE(mrg.Groups().empty());
    EXPECT_EQ(mrg.CsdkChatGroupConfigByKey("world"), nullptr);
    auto groups = std::make_shared<CsdkChatSettingConnMrg::GroupConfigMap>();
    auto world = std::make_shared<CsdkChatGroupConfig>();
    world->iconUrl = "w.png";
    (*groups)["world"] = world;
    (*groups)["guild"] = std::make_shared<CsdkChatGroupConfig>();
    mrg.InitGroupConfig(groups);
    mrg.InitGroupConfig(std::make_shared<CsdkChatSettingConnMrg::GroupConfigMap>());
    // World comes before guild, which is insertion order and not alphabetical. The empty map
    // passed second has not cleared anything.
    EXPECT_EQ(mrg.Groups(), (std::vector<std::string>{"world", "guild"}));
    EXPECT_EQ(mrg.CsdkChatGroupConfigByKey("world"), world);
    EXPECT_EQ(CsdkChatSettingMrg::GroupIcon("world"), "w.png");

    // A new manager after a new init writes its first configurations into the shared access
    // points again.
    CsdkChatSettingConnMrg next("u", "h", false);
    auto second = std::make_shared<CsdkChatMessageConfig>();
    next.InitMessageConfig(second);
    EXPECT_EQ(CsdkChatSettingMrg::MessageConfig(), second);
}

TEST_F(SettingConnMrgTest, SendTimesPerSession) {
    CsdkChatSettingConnMrg mrg("u", "h", false);
    // Until the map is initialised it is absent, not empty: fetching gives 0 and cleaning reports
    // false.
    EXPECT_FALSE(mrg.TimeStampMap().has_value());
    EXPECT_EQ(mrg.SessionFetchSendTimeStamp("0:u1"), 0);
    EXPECT_FALSE(mrg.SessionMarkSendTimeClean("0:u1"));
    mrg.InitTimeStapMap();
    EXPECT_TRUE(mrg.TimeStapMap().has_value());
    // A later mark for the same session replaces the earlier one, so 200 is what remains.
    mrg.SessionMarkSendTimeStamp("0:u1", 100);
    mrg.SessionMarkSendTimeStamp("0:u1", 200);
    EXPECT_EQ(mrg.SessionFetchSendTimeStamp("0:u1"), 200);
    EXPECT_EQ(mrg.SessionFetchSendTimeStamp(""), 0);
    // The result tells whether an entry was removed, so the repeated call answers false.
    EXPECT_TRUE(mrg.SessionMarkSendTimeClean("0:u1"));
    EXPECT_FALSE(mrg.SessionMarkSendTimeClean("0:u1"));

    // Sends from reply threads and removals from the data layer at once.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&mrg, t] {
            for (int i = 0; i < 300; ++i) {
                const std::string key = "1:r" + std::to_string(t * 1000 + i);
                // The stored value starts at 1 because 0 is also what a fetch returns for an
                // unknown session.
                mrg.SessionMarkSendTimeStamp(key, i + 1);
                if (i % 2) mrg.SessionMarkSendTimeClean(key);
            }
        });
    }
    for (auto& th : threads) th.join();
    // Each thread writes 300 keys and removes those with an odd index, leaving 150, and four
    // threads leave 600. The earlier session was cleaned above and does not add to the count.
    EXPECT_EQ(mrg.TimeStampMap()->size(), 600u);
    // This key comes from thread 2 at index 0, which is even and therefore kept, with value 0 + 1.
    EXPECT_EQ(mrg.SessionFetchSendTimeStamp("1:r2000"), 1);
}

}  // namespace
}  // namespace vorn::chat
