/*
 * Checks how chat records are read from JSON text and written back, and how a server reply is
 * unwrapped. CsdkJsonMapper maps text to records and records to text; RespDataParseObj sits above
 * it, reads the envelope's code and data, and turns any failure seen here into a code, an info
 * text and a null object. Texts that should map go through Mapped, while expected failures call
 * the mapper directly to look at the error. The mapper's text size limit is shared by the whole
 * process, so the test that lowers it must put it back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chat/foundation/entities/CsdkChatConnEntryUtil.h"
#include "chat/foundation/entities/CsdkChatMessageConfig.h"
#include "chat/foundation/entities/CsdkCustomMsgStruct.h"
#include "chat/foundation/entities/CsdkEventMsgData.h"
#include "chat/foundation/entities/CsdkMessageNewReq.h"
#include "chat/foundation/entities/CsdkMsgResp.h"
#include "chat/foundation/entities/CsdkNotifyMsgResp.h"
#include "chat/foundation/entities/CsdkUserLoginReq.h"
#include "chat/foundation/entities/CsdkVoiceMsgStruct.h"

namespace vorn::chat {
namespace {

using ProfileResp = CsdkChatUserProfileResp;

// The record a text maps to; a text that does not map fails the test with its reason.
template <class T>
T Mapped(std::string_view text) {
    // EXPECT_TRUE records a failure but lets the function go on, so the return below has to test
    // ok() again before it takes the value. The fallback needs a T that can be default
    // constructed.
    auto mapped = CsdkJsonMapper::FromJson<T>(text);
    EXPECT_TRUE(mapped.ok()) << mapped.message();
    return mapped.ok() ? std::move(mapped).value() : T{};
}

TEST(RespDataParseObjTest, CasesOfTheEnvelope) {
    struct Row {
        const char* text;
        CsdkChatCode code;
        bool hasObj;
        const char* infoPrefix;  // nullptr: the whole text
    };
    // The rows run from success, through codes other than success, to text that cannot be read.
    // 3002 keeps its own code, while the unlisted 1234 becomes CODE_ERROR, and a missing code
    // reads as 0. 4294969296 is 2^32 + 2000: wrapped to 32 bits it would become 2000 and pass for
    // success, so it has to fail as out of range. Success without data, or with null data, leaves
    // the object null, so callers must check it even after CODE_SUCCEED.
    const Row rows[] = {
        {R"({"code":2000,"msg":"ok","data":{"uid":"u1","roleId":"r1"}})",
         CsdkChatCode::CODE_SUCCEED, true, nullptr},
        {R"({"code":2000,"msg":"ok"})", CsdkChatCode::CODE_SUCCEED, false, nullptr},
        {R"({"code":2000,"data":null,"extra":[1,2]})", CsdkChatCode::CODE_SUCCEED, false, nullptr},
        {R"({"code":3002,"msg":"blocked"})", CsdkChatCode::CODE_BLOCKED, false,
         "parse code not success code 3002  resp: "},
        {R"({"code":1234})", CsdkChatCode::CODE_ERROR, false,
         "parse code not success code 1234  resp: "},
        {R"({"code":0})", CsdkChatCode::CODE_ERROR, false, "parse code not success code 0  resp: "},
        {R"({"msg":"no code"})", CsdkChatCode::CODE_ERROR, false,
         "parse code not success code 0  resp: "},
        {"not json", CsdkChatCode::CODE_ERROR, false, "parse error resp: not json, error "},
        {"", CsdkChatCode::CODE_ERROR, false, "parse error resp: , error "},
        {"null", CsdkChatCode::CODE_ERROR, false, "parse error resp: null, error "},
        {R"({"code":"abc"})", CsdkChatCode::CODE_ERROR, false, "parse error resp: "},
        {R"({"code":2000,"data":{"uid":5,"version":"x"}})", CsdkChatCode::CODE_ERROR, false,
         "parse error resp: "},
        {R"({"code":4294969296})", CsdkChatCode::CODE_ERROR, false, "parse error resp: "},
        {R"({"code":2000,"data":[1]})", CsdkChatCode::CODE_ERROR, false, "parse error resp: "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // The explicit string_view selects the text form; the form that takes bytes has its own
        // test below.
        auto result =
            CsdkChatConnEntryUtil::RespDataParseObj<ProfileResp>(std::string_view(r.text));
        EXPECT_EQ(result.code, r.code);
        EXPECT_EQ(result.obj != nullptr, r.hasObj);
        if (r.infoPrefix) {
            // rfind with start position 0 can match only at the beginning, so this is a "starts
            // with" check. What follows the prefix, such as the parser's own wording, is left
            // open.
            EXPECT_EQ(result.info.rfind(r.infoPrefix, 0), 0u) << result.info;
        } else {
            EXPECT_EQ(result.info, r.text);
        }
    }
    // The table only tells whether an object exists, so its contents are checked here: serverId
    // "s1" and roleId "r1" join to the mark "s1.r1".
    auto ok = CsdkChatConnEntryUtil::RespDataParseObj<ProfileResp>(
        std::string_view(R"({"code":2000,"data":{"uid":"u1","roleId":"r1","serverId":"s1"}})"));
    ASSERT_TRUE(ok.obj);
    EXPECT_EQ(ok.obj->uid, "u1");
    EXPECT_EQ(ok.obj->ChatUserMark(), "s1.r1");
    // For a code other than success the info is the prefix followed by the complete reply, which
    // keeps the original text available to whoever logs it.
    auto blocked =
        CsdkChatConnEntryUtil::RespDataParseObj<ProfileResp>(std::string_view(R"({"code":3002})"));
    EXPECT_EQ(blocked.info, R"(parse code not success code 3002  resp: {"code":3002})");
}

TEST(RespDataParseObjTest, BytesForm) {
    // An empty span is answered before any parsing, with its own message. An empty text in the
    // table above reaches the parser and gives a parse error instead.
    auto empty = CsdkChatConnEntryUtil::RespDataParseObj<ProfileResp>(std::span<const uint8_t>());
    EXPECT_EQ(empty.code, CsdkChatCode::CODE_ERROR);
    EXPECT_EQ(empty.info, "resp is null");
    EXPECT_EQ(empty.obj, nullptr);
    const std::string text = R"({"code":2000,"data":{"roleName":"名字"}})";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    auto ok = CsdkChatConnEntryUtil::RespDataParseObj<ProfileResp>(std::span<const uint8_t>(bytes));
    EXPECT_EQ(ok.code, CsdkChatCode::CODE_SUCCEED);
    ASSERT_TRUE(ok.obj);
    EXPECT_EQ(ok.obj->roleName, "名字");

    // The byte 0xFF cannot occur in UTF-8. Reading still succeeds, and the bad byte turns into
    // U+FFFD, which is EF BF BD in UTF-8, so one damaged name does not cost the whole reply.
    const std::string broken = "{\"code\":2000,\"data\":{\"roleName\":\"a\xFF\"}}";
    std::vector<uint8_t> brokenBytes(broken.begin(), broken.end());
    auto read =
        CsdkChatConnEntryUtil::RespDataParseObj<ProfileResp>(std::span<const uint8_t>(brokenBytes));
    EXPECT_EQ(read.code, CsdkChatCode::CODE_SUCCEED);
    ASSERT_TRUE(read.obj);
    EXPECT_EQ(read.obj->roleName, "a\xEF\xBF\xBD");
}

TEST(CsdkJsonMapperTest, MembersByExactNameWithDefaultsForAbsentOnes) {
    // roleId and RoleID are two separate members that differ only in case. The version does not
    // fit in 32 bits, the member named unknown is skipped, and a null roleName leaves the default
    // empty text.
    const auto user = Mapped<UserSimpleStruct>(
        R"({"uid":"u1","roleId":"lower","RoleID":"upper","gender":2,"version":1700000000123,"unknown":{"x":1},
            "extra":{"k":"v"},"roleName":null})");
    EXPECT_EQ(user.roleId, "lower");
    EXPECT_EQ(user.RoleID, "upper");
    EXPECT_EQ(user.gender, 2);
    EXPECT_EQ(user.version, 1700000000123);
    EXPECT_EQ(user.roleName, "");
    EXPECT_EQ(user.serverId, "");
    EXPECT_EQ(user.extra.at("k"), "v");
    // Wrong case is another member, so it is ignored.
    EXPECT_EQ(Mapped<UserSimpleStruct>(R"({"ROLEID":"x"})").RoleID, "");
    // Out of range for the 16-bit gender is an error, not a wrapped number; each failure names
    // its member.
    const std::pair<const char*, const char*> failures[] = {
        {R"({"gender":70000})", "member 'gender': number out of range"},
        {R"({"version":1.5})", "member 'version': expected an integer"},
        {R"({"extra":[1]})", "member 'extra': expected an object"},
        {R"({"extra":{"k":[]}})", "member 'extra': expected text"},
        {"[]", "expected an object"},
    };
    for (const auto& [text, error] : failures) {
        // Failures share one code, so the message alone tells which member was wrong. Wrapped to
        // 16 bits, 70000 would have become 4464, a believable but false gender.
        const auto failed = CsdkJsonMapper::FromJson<UserSimpleStruct>(text);
        ASSERT_FALSE(failed.ok()) << text;
        EXPECT_EQ(failed.code(), jsonmap::kMapFailed);
        EXPECT_EQ(failed.message(), error);
    }
}

TEST(CsdkJsonMapperTest, OversizedOrDeepTextIsRefused) {
    // Opens 100,000 arrays inside one another. The refusal has to come back as an ordinary error
    // whose reason ends up in the envelope's info.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    auto nested = CsdkChatConnEntryUtil::RespDataParseObj<ProfileResp>(
        std::string_view(R"({"code":2000,"data":{"profile":{"extra":)" + deep + "}}}"));
    EXPECT_EQ(nested.code, CsdkChatCode::CODE_ERROR);
    EXPECT_NE(nested.info.find("nesting deeper than 512"), std::string::npos);
    // The limit is inclusive: 512 levels parse and 513 are refused.
    EXPECT_TRUE(CsdkJsonMapper::Parse(std::string(512, '[') + std::string(512, ']')).ok());
    const auto tooDeep = CsdkJsonMapper::Parse(std::string(513, '[') + std::string(513, ']'));
    ASSERT_FALSE(tooDeep.ok());
    EXPECT_EQ(tooDeep.message(), "nesting deeper than 512");
    // A syntax error keeps the parser's own description.
    const auto broken = CsdkJsonMapper::Parse(R"({"a":[1,]})");
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.message().find("parse error"), std::string::npos) << broken.message();

    // The limit is static state of the mapper. The text below is 122 bytes long, 20 before the
    // x's, 100 of them and 2 after, so it exceeds 64.
    CsdkJsonMapper::SetMaxTextBytes(64);
    const std::string big = R"({"code":2000,"msg":")" + std::string(100, 'x') + R"("})";
    auto result = CsdkChatConnEntryUtil::RespDataParseObj<ProfileResp>(std::string_view(big));
    // Restored before the checks, so later tests get the normal limit whatever the checks find.
    CsdkJsonMapper::SetMaxTextBytes(CsdkJsonMapper::kDefaultMaxTextBytes);
    EXPECT_EQ(result.code, CsdkChatCode::CODE_ERROR);
    EXPECT_NE(result.info.find("over the limit of 64"), std::string::npos);
}

// A record whose map member holds 100,000 distinct keys reads each key once, in the order
// written (a walk per key took seconds here), and writes them back in that order.
TEST(CsdkJsonMapperTest, AnObjectOfManyKeysReadsAndWritesInOrder) {
    constexpr int n = 100000;
    std::string extra = "{";
    // Keys count down while values count up: the first entry is "k99999" with "v0" and the last is
    // "k0" with "v99999". A map that sorted its keys would therefore not keep the written order.
    for (int i = 0; i < n; ++i)
        extra +=
            (i ? ",\"k" : "\"k") + std::to_string(n - 1 - i) + "\":\"v" + std::to_string(i) + "\"";
    extra += "}";
    const auto user = Mapped<UserSimpleStruct>(R"({"extra":)" + extra + R"(,"uid":"u1"})");
    EXPECT_EQ(user.uid, "u1");
    ASSERT_EQ(user.extra.size(), static_cast<size_t>(n));
    // The first entry is the first one written, where a sorted map would begin with "k0".
    EXPECT_EQ(user.extra.begin()->first, "k" + std::to_string(n - 1));
    // ASSERT stops at the first mismatch, which avoids up to 100,000 failure messages.
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(user.extra.at("k" + std::to_string(n - 1 - i)), "v" + std::to_string(i)) << i;
    // Members are written in the record's order, not the input's: uid came after extra in the text
    // but leads here. Members that were absent are written with their defaults, and the map's text
    // must come back unchanged.
    EXPECT_EQ(CsdkJsonMapper::ToJson(user),
              R"({"uid":"u1","roleId":"","RoleID":"","roleName":"","avatarUrl":"","gender":0,)"
              R"("version":0,"serverId":"","extra":)" +
                  extra + "}");
}

TEST(CsdkJsonMapperTest, EnumsTravelAsNumbersAndNestedRecords) {
    const auto notify = Mapped<CsdkNotifyMsgResp<CsdkEventUserControlStatus>>(
        R"({"eventType":"VTE:UserControlChanged","data":{"productId":"p","uid":"u","status":{"message":1,"talk":2}}})");
    // data and status are both pointers, so the test has to stop here if either is null, before
    // the line below follows them.
    ASSERT_TRUE(notify.data && notify.data->status);
    EXPECT_EQ(notify.data->status->talk, 2);

    CsdkChatSendResult result;
    result.MsgMark = "m";
    result.MsgType = CsdkChatMsgType::MESSAGE_GROUP;
    // An enum is written as its number and a null record pointer as null, so members that were
    // never set still appear in the text.
    EXPECT_EQ(CsdkJsonMapper::ToJson(result),
              R"({"MsgMark":"m","MsgLocalMark":"","MsgType":1,"OpMsg":null})");
    const auto back = Mapped<CsdkChatSendResult>(R"({"MsgType":-99})");
    EXPECT_EQ(back.MsgType, CsdkChatMsgType::MESSAGE_ERROR);
}

TEST(CsdkJsonMapperTest, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
    CsdkChatSendResult result;
    // The literal is split because "b" is a hex digit and would otherwise be taken into the \xfe
    // escape. Each of the two bad bytes gets its own replacement character in the output.
    result.MsgMark =
        "a\xff\xfe"
        "b";
    EXPECT_EQ(CsdkJsonMapper::ToJson(result),
              "{\"MsgMark\":\"a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b\",\"MsgLocalMark\":\"\",\"MsgType\":0,\"OpMsg\":null}");
}

TEST(CsdkJsonMapperTest, VoiceBodyIsWrittenInMemberOrder) {
    CsdkVoiceMsgStruct voice;
    voice.url = "http://127.0.0.1/v.amr";
    voice.duration = 1.1f;
    voice.translation = "hi";
    voice.isTranslation = true;
    voice.title = "t";
    const std::string text = CsdkJsonMapper::ToJson(voice);
    // The duration has to be written from the float as 1.1. Widened to a double first, 1.1f would
    // show its rounding error, about 1.10000002.
    EXPECT_EQ(
        text,
        R"({"url":"http://127.0.0.1/v.amr","duration":1.1,"translation":"hi","isTranslation":true,"title":"t"})");
    const auto back = Mapped<CsdkVoiceMsgStruct>(text);
    EXPECT_FLOAT_EQ(back.duration, 1.1f);
    EXPECT_TRUE(back.isTranslation);
}

TEST(CsdkJsonMapperTest, RoundTripOfAMessageList) {
    CsdkMessageNewResp resp;
    auto msg = std::make_shared<CsdkMsgStruct>();
    msg->msgId = "m1";
    msg->time = 1735200000123;
    msg->m_messageType = CsdkMsgFromEnum::Local;
    msg->fromUser = std::make_shared<CsdkCharUserBaseInfo>();
    msg->fromUser->serverId = "s";
    msg->fromUser->roleId = "r";
    // "b" goes in before "a", so the checks below tell insertion order from sorted order.
    msg->payload["b"] = "2";
    msg->payload["a"] = "1";
    resp.list.push_back(msg);
    resp.more = 1;
    const std::string text = CsdkJsonMapper::ToJson(resp);
    EXPECT_NE(text.find(R"("payload":{"b":"2","a":"1"})"), std::string::npos) << text;
    // The test never sets ChatUserMark: it is built from serverId "s" and roleId "r", and written
    // along with the stored members.
    EXPECT_NE(text.find(R"("ChatUserMark":"s.r")"), std::string::npos) << text;
    const auto back = Mapped<CsdkMessageNewResp>(text);
    ASSERT_EQ(back.list.size(), 1u);
    EXPECT_EQ(back.list[0]->time, 1735200000123);
    EXPECT_EQ(back.list[0]->m_messageType, CsdkMsgFromEnum::Local);
    EXPECT_EQ(back.list[0]->fromUser->ChatUserMark(), "s.r");
    EXPECT_EQ(back.list[0]->payload.begin()->first, "b");
    // Writing the record that was read back must give the same text, which also covers members not
    // compared one by one above.
    EXPECT_EQ(CsdkJsonMapper::ToJson(back), text);
}

TEST(CsdkJsonMapperTest, CustomBodyContentEntry) {
    struct Body {
        std::string content;
        int level = 0;
        // Lists the members that the mapper reads and writes. ContentEntry finds the body's text
        // through its member named content.
        VORN_JSON_FIELDS(Body, content, level)
    };
    CsdkCustomMsgStruct<Body> withContent("title");
    withContent.Content.content = "hello";
    EXPECT_EQ(withContent.ContentEntry(), "hello");
    // A body without a content member gives empty text, and so does a body that is not an object
    // at all, as the plain text below shows.
    CsdkCustomMsgStruct<CsdkObject> without("title");
    without.Content = CsdkObject{{"other", 1}};
    EXPECT_EQ(without.ContentEntry(), "");
    CsdkCustomMsgStruct<CsdkObject> notObject;
    notObject.Content = "text";
    EXPECT_EQ(notObject.ContentEntry(), "");
}

}  // namespace
}  // namespace vorn::chat

namespace vorn::chat {
namespace {

TEST(CsdkJsonMapperTest, GroupConfigCarriesItsMessageConfigByPropertyName) {
    // The nested record travels under the member name CsdkChatMessageConfig, and the code reaches
    // it through an accessor with the same name. The number 1 for sessionType becomes ChatRoom.
    const auto config = Mapped<CsdkChatGroupConfig>(
        R"({"sessionType":1,"type":"world","maxNum":500,"CsdkChatMessageConfig":{"voice":1,"withdrawTime":120}})");
    EXPECT_EQ(config.sessionType, CsdkChatConversationType::ChatRoom);
    ASSERT_TRUE(config.CsdkChatMessageConfig());
    EXPECT_EQ(config.CsdkChatMessageConfig()->withdrawTime, 120);
    // history was absent from the input, yet it is written first with its default of 0.
    EXPECT_NE(CsdkJsonMapper::ToJson(config).find(R"("CsdkChatMessageConfig":{"history":0)"),
              std::string::npos);
    EXPECT_EQ(CsdkChatSendMsgText<CsdkObject>().contentType, "struct");
}

}  // namespace
}  // namespace vorn::chat
