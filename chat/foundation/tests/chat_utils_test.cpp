/*
 * Checks the small chat helpers: channel names, digests, UUID formats, the device id, the Android
 * proxy and permission lookups. Plain functions are tested directly. The device id and Android
 * tests use fixtures, because those helpers depend on process-wide state: stored preferences, a
 * cached id, salts, registered Java classes and the current platform. The Java side is played by
 * fake classes registered with the JavaVM object, so no real device is needed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

#include "chat/foundation/utils/CsdkChatAndroid.h"
#include "chat/foundation/utils/CsdkChatGroupTypeUtil.h"
#include "chat/foundation/utils/VornDevicesUtils.h"
#include "chat/foundation/utils/VornMd5Encipher.h"
#include "chat/foundation/utils/VornUuidUtils.h"
#include "engine/core/Application.h"
#include "engine/core/DeviceInfo.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/java/JavaVM.h"
#include "runtime/encoding/Regex.h"

namespace vorn::chat {
namespace {

using engine::LogCapture;
using engine::LogKind;
using engine::java::JavaClass;
using engine::java::JavaObject;
using engine::java::JavaType;
using engine::java::JavaValue;
using engine::java::JavaVM;

// Accepts lower-case digits only, and an empty string fails because the pattern needs at least
// one.
bool IsHex(const std::string& s) {
    return runtime::Regex::IsMatch(s, "^[0-9a-f]+$");
}

TEST(ChatUtils, GroupChannelTableBothWays) {
    using G = CsdkChatGroupType;
    struct Row {
        G type;
        const char* key;
    };
    // World and hall share one key, so the table cannot be reversed row by row.
    const Row rows[] = {
        {G::GROUP_TYPE_WORLD, "world"},
        {G::GROUP_TYPE_HALL, "world"},
        {G::GROUP_TYPE_LEAGUE, "league"},
        {G::GROUP_TYPE_GUILD, "guild"},
        {G::GROUP_TYPE_TEAM, "team"},
        {G::GROUP_TYPE_LIVE, "live"},
        {G::GROUP_TYPE_RADIO, "radio"},
        {G::GROUP_TYPE_CUSTOM, "custom"},
        {G::GROUP_TYPE_NEARBY, "nearby"},
        {G::GROUP_TYPE_AREA, "area"},
        {G::GROUP_TYPE_SYSTEM, "system"},
        {G::GROUP_TYPE_CHANNEL, "channel"},
        {G::GROUP_TYPE_FRIEND_LIST, "friendList"},
        {G::GROUP_CHAT_ROOM, "chatroom"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(CsdkChatGroupTypeUtil::GroupChannel(r.type), r.key);
        // Hall is left out of the way back: its key "world" gives the world type, as checked below
        // the loop.
        if (r.type != G::GROUP_TYPE_HALL) {
            EXPECT_EQ(CsdkChatGroupTypeUtil::ChannelByKey(r.key), r.type) << r.key;
        }
    }
    EXPECT_EQ(CsdkChatGroupTypeUtil::ChannelByKey("world"), G::GROUP_TYPE_WORLD);
    // Keys are matched by exact case, and an unknown key or type throws instead of giving a
    // default.
    EXPECT_THROW(CsdkChatGroupTypeUtil::ChannelByKey("World"), std::out_of_range);
    EXPECT_THROW(CsdkChatGroupTypeUtil::GroupChannel(static_cast<G>(14)), std::out_of_range);
    EXPECT_EQ(CsdkChatMessageTypeUtil::MessageType(CsdkChatMessageType::Role), "Role");
    EXPECT_EQ(CsdkChatMessageTypeUtil::MessageTypeCode(CsdkChatMessageType::Group), 1);
    EXPECT_EQ(ToString(CsdkChatUserStatus::PreLogout), "PreLogout");
    EXPECT_EQ(ToString(CsdkChatInitStatus::InitSuccess), "InitSuccess");
}

TEST(ChatUtils, DigestsAndUuids) {
    EXPECT_EQ(VornMd5Encipher::GetMD5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
    // Text outside ASCII shows which bytes are digested, which plain ASCII would not reveal.
    EXPECT_EQ(VornMd5Encipher::GetMD5Hash("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
    // The 4 that opens the third group is the version of a random UUID. The digit opening the
    // fourth group may be any hex digit here.
    EXPECT_TRUE(
        runtime::Regex::IsMatch(VornUuidUtils::Default(),
                                "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    // The formats differ in their wrapping: N has the 32 digits without hyphens, B adds braces and
    // P parentheses.
    EXPECT_EQ(VornUuidUtils::N().size(), 32u);
    EXPECT_EQ(VornUuidUtils::B().front(), '{');
    EXPECT_EQ(VornUuidUtils::P().back(), ')');
    // X has three hex numbers and then a nested group of eight bytes, seven followed by a comma
    // and the last one without.
    EXPECT_TRUE(runtime::Regex::IsMatch(VornUuidUtils::X(),
                                        "^\\{0x[0-9a-f]{8},0x[0-9a-f]{4},0x[0-9a-f]{4},\\{(0x[0-9a-"
                                        "f]{2},){7}0x[0-9a-f]{2}\\}\\}$"));
}

class DeviceIdTest : public ::testing::Test {
protected:
    // The tests for new ids need a store without an id and no cached one; otherwise DevicesID
    // would return the earlier value and skip the steps under test.
    void SetUp() override {
        engine::PlayerPreferences::OpenInMemory();
        VornDevicesUtils::ForgetCachedId();
    }
    // The salts are static and one test changes them, so the defaults must come back before
    // another test builds an id.
    void TearDown() override {
        VornDevicesUtils::ForgetCachedId();
        VornDevicesUtils::DeviceIdFrom(VornDevicesUtils::kDefaultDeviceIdFrom);
        VornDevicesUtils::DeviceIdTo(VornDevicesUtils::kDefaultDeviceIdTo);
        engine::DeviceInfo::Reset();
    }
};

// A stored id is returned in whatever form it has; it is not checked against the current format.
TEST_F(DeviceIdTest, StoredIdIsUsedUnchanged) {
    engine::PlayerPreferences::SetString(VornDevicesUtils::KeyDevicesID, "any-old-form");
    EXPECT_EQ(VornDevicesUtils::DevicesID(), "any-old-form");
}

TEST_F(DeviceIdTest, FreshIdIsDigestPrefixAndIdentifierAndIsStored) {
    engine::DeviceInfo::SetDeviceUniqueIdentifier("dev-123");
    std::string id = VornDevicesUtils::DevicesID();
    // The digest covers first salt, identifier and second salt, in that order. Its first 16
    // characters are followed by the plain identifier, so "dev-123" gives an id of 16 + 7 = 23
    // characters.
    std::string expected =
        VornMd5Encipher::GetMD5Hash(std::string(VornDevicesUtils::kDefaultDeviceIdFrom) +
                                    "dev-123" + VornDevicesUtils::kDefaultDeviceIdTo)
            .substr(0, 16) +
        "dev-123";
    EXPECT_EQ(id, expected);
    EXPECT_EQ(engine::PlayerPreferences::GetString(VornDevicesUtils::KeyDevicesID), id);
    // Other salts shape new ids only.
    VornDevicesUtils::DeviceIdFrom("QRS");
    // Without dropping the cache, the next line would pass even if nothing had been stored. With
    // it, an id built anew with the changed salt would differ from the first.
    VornDevicesUtils::ForgetCachedId();
    EXPECT_EQ(VornDevicesUtils::DevicesID(), id);
}

TEST_F(DeviceIdTest, EmptyIdentifierTakesAUuid) {
    engine::DeviceInfo::SetDeviceUniqueIdentifier("");
    std::string id = VornDevicesUtils::DevicesID();
    // 16 digest characters and a 36-character UUID make 52. This is an ASSERT because the substr
    // calls below rely on the length.
    ASSERT_EQ(id.size(), 16u + 36u);
    EXPECT_TRUE(IsHex(id.substr(0, 16)));
    EXPECT_TRUE(runtime::Regex::IsMatch(id.substr(16), "^[0-9a-f]{8}-[0-9a-f]{4}-4"));
}

class AndroidTest : public ::testing::Test {
protected:
    // Registered classes belong to the process, so each test starts and ends with a reset VM.
    void SetUp() override { JavaVM::Reset(); }
    void TearDown() override {
        JavaVM::Reset();
        engine::Application::Reset();
    }
    // The proxy class; getInstance counts its calls.
    void RegisterProxy() {
        auto cls = JavaClass::Create(CsdkChatAndroid::AndroidChatProxyClass);
        auto self = cls;
        // The lambda counts on this fixture, so the class must not be called once the test is
        // over.
        cls->StaticMethod("getInstance", JavaType::Object, {},
                          [this, self](const engine::java::JavaArgs&) {
                              ++getInstanceCalls;
                              return JavaValue(std::make_shared<JavaObject>(self));
                          });
        JavaVM::RegisterClass(cls);
    }
    std::atomic<int> getInstanceCalls{0};
};

TEST_F(AndroidTest, ProxyIsObtainedOnceAndFailuresRetry) {
    LogCapture log;
    struct Fresh : CsdkChatAndroid {};
    Fresh android;
    // A failed lookup gives a null proxy and one warning, and it is not remembered: the same
    // object succeeds once the class is registered below.
    EXPECT_TRUE(android.GetCSDKProxy4Android("x").isNull());  // no such class yet
    EXPECT_EQ(log.Count(LogKind::Warning, "Platform android error: "), 1);
    RegisterProxy();
    auto first = android.GetCSDKProxy4Android("x");
    auto second = android.GetCSDKProxy4Android("x");
    EXPECT_FALSE(first.isNull());
    // Both calls give the same Java object, and the counter shows that the second did not ask
    // getInstance again.
    EXPECT_EQ(first.raw(), second.raw());
    EXPECT_EQ(getInstanceCalls.load(), 1);
    EXPECT_EQ(first.className(), CsdkChatAndroid::AndroidChatProxyClass);
}

TEST_F(AndroidTest, ActivityAndPermissions) {
    LogCapture log;
    EXPECT_TRUE(AndroidPlatformUtil::CurrentActivity("com.example.Missing").isNull());
    EXPECT_EQ(log.Count(LogKind::Error, "com.example.Missing"), 1);
    // With no activity set yet, the permission counts as not granted instead of raising an error.
    EXPECT_FALSE(PlatformPermissions::HasAuthorizedPermission("android.permission.RECORD_AUDIO"));

    // The fake activity follows Android's convention for checkSelfPermission: 0 means granted and
    // -1 denied. It grants the internet permission alone, so both answers can be seen.
    auto activityClass = JavaClass::Create("com.example.Activity");
    activityClass->Method(
        "checkSelfPermission", JavaType::Int, {JavaType::String},
        [](JavaObject&, const engine::java::JavaArgs& args) {
            return JavaValue(args[0].AsString() == "android.permission.INTERNET" ? 0 : -1);
        });
    JavaVM::RegisterClass(activityClass);
    // The permission check finds the activity through this static field of the player class, so
    // the fake has to be placed there.
    JavaVM::FindClass(JavaVM::kPlayerClass)
        ->SetStatic(JavaVM::kCurrentActivity,
                    JavaValue(std::make_shared<JavaObject>(activityClass)));
    EXPECT_FALSE(AndroidPlatformUtil::CurrentActivity(JavaVM::kPlayerClass).isNull());
    // This can be true only if entry 0 is the internet permission, so it also pins the start of
    // the table.
    EXPECT_TRUE(
        PlatformPermissions::HasAuthorizedPermission(PlatformPermissions::AndroidPermission[0]));
    EXPECT_FALSE(PlatformPermissions::HasAuthorizedPermission("android.permission.RECORD_AUDIO"));

    // The fake activity is still in place and would grant the permission, so the refusal comes
    // from the platform check. TearDown sets the platform back.
    engine::Application::SetPlatform(engine::PlatformKind::WindowsApp);
    EXPECT_FALSE(
        PlatformPermissions::HasAuthorizedPermission(PlatformPermissions::AndroidPermission[0]));
    EXPECT_GE(log.Count(LogKind::Warning, "not on Android"), 1);
}

TEST(ChatUtils, PermissionNamesAndErrorJson) {
    // The size and two positions are pinned because entries are picked by index; an insertion
    // would shift those after it.
    EXPECT_EQ(PlatformPermissions::AndroidPermission.size(), 23u);
    EXPECT_STREQ(PlatformPermissions::AndroidPermission[10], "android.permission.RECORD_AUDIO");
    EXPECT_STREQ(PlatformPermissions::AndroidPermission[22],
                 "android.permission.MOUNT_UNMOUNT_FILESYSTEMS");
    // Quotes inside the message must be escaped, or they would end the JSON string early.
    EXPECT_EQ(CsdkChatAndroid::ErrorMsgJson("bad \"call\""),
              "{\"code\":\"CODE_ERROR\",\"msg\":\"bad \\\"call\\\"\"}");
}

}  // namespace
}  // namespace vorn::chat
