/*
 * Pins the numbers and texts that chat enums and constants have on the wire, and what the
 * converters answer for input outside their tables. The tests mostly run small tables through a
 * converter, in both directions where it has both, then probe values just beside the table. The
 * fallbacks differ between converters, so each test spells out its own. The conversation type
 * converter also writes to the log when it meets something it does not support, so its test
 * captures the log before the first call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkChatMsgContentTypeUtil.h"
#include "chat/foundation/entities/CsdkChatMsgTypeUtil.h"
#include "chat/foundation/entities/CsdkChatNotifyConst.h"
#include "chat/foundation/entities/CsdkChatNotifyTypeUtil.h"
#include "chat/foundation/entities/CsdkCommandTypeUtil.h"
#include "chat/foundation/entities/CsdkMsgDescUtil.h"
#include "chat/foundation/entities/CsdkMsgStatusUtils.h"
#include "engine/core/LogCapture.h"

namespace vorn::chat {
namespace {

TEST(CsdkMsgStatusUtilsTest, EncodesAndDecodesTheTable) {
    struct Row {
        CsdkMsgStatus status;
        int32_t code;
    };
    for (Row r : {Row{CsdkMsgStatus::PreSend, -3}, Row{CsdkMsgStatus::Sending, -2},
                  Row{CsdkMsgStatus::Fail, -1}, Row{CsdkMsgStatus::Finish, 0}}) {
        EXPECT_EQ(CsdkMsgStatusUtils::Encode(r.status), r.code);
        EXPECT_EQ(CsdkMsgStatusUtils::Decode(r.code), r.status);
    }
    EXPECT_EQ(CsdkMsgStatusUtils::Encode(CsdkMsgStatus::Unknown), -99);
    // A number cast to the enum without being a listed status takes the same fallback as Unknown,
    // so Encode answers -99 and never passes the 7 through.
    EXPECT_EQ(CsdkMsgStatusUtils::Encode(static_cast<CsdkMsgStatus>(7)), -99);
    // -4 and 1 lie directly outside the listed range of -3 to 0. -99 is what Encode gives for
    // Unknown, so that code still leads back to Unknown.
    for (int32_t code : {-4, 1, -99, 2000})
        EXPECT_EQ(CsdkMsgStatusUtils::Decode(code), CsdkMsgStatus::Unknown);
}

TEST(CsdkMsgDescUtilTest, ShortListTexts) {
    struct Row {
        const char* type;
        const char* text;
    };
    // Matching is exact: other capitals, a missing "VT:" prefix or a trailing space each give
    // "[unknown]".
    for (Row r :
         {Row{"VT:text", "[text]"}, Row{"VT:custom", "[custom]"}, Row{"VT:voice", "[voice]"},
          Row{"VT:notify", "[notify]"}, Row{"VT:event", "[event]"}, Row{"VT:TEXT", "[unknown]"},
          Row{"", "[unknown]"}, Row{"text", "[unknown]"}, Row{"VT:text ", "[unknown]"}}) {
        EXPECT_EQ(CsdkMsgDescUtil::ConvertByMsgType(r.type), r.text) << r.type;
    }
}

TEST(CsdkChatMsgTypeUtilTest, NumbersBothWays) {
    // Each code is decoded once as an integer and once as a double, since both kinds of argument
    // must agree. Code itself answers a double.
    for (int32_t code : {-99, -2, -1, 0, 1, 2}) {
        const auto type = static_cast<CsdkChatMsgType>(code);
        EXPECT_EQ(CsdkChatMsgTypeUtil::DeCode(code), type);
        EXPECT_EQ(CsdkChatMsgTypeUtil::DeCode(static_cast<double>(code)), type);
        EXPECT_EQ(CsdkChatMsgTypeUtil::Code(type), static_cast<double>(code));
    }
    EXPECT_EQ(CsdkChatMsgTypeUtil::DeCode(3), CsdkChatMsgType::MESSAGE_ERROR);
    // A fraction must not be cut down to a listed number: 1.5 truncated would pass for 1. NaN
    // equals nothing, so it also ends at MESSAGE_ERROR.
    EXPECT_EQ(CsdkChatMsgTypeUtil::DeCode(1.5), CsdkChatMsgType::MESSAGE_ERROR);
    EXPECT_EQ(CsdkChatMsgTypeUtil::DeCode(std::nan("")), CsdkChatMsgType::MESSAGE_ERROR);
    EXPECT_EQ(CsdkChatMsgTypeUtil::Code(static_cast<CsdkChatMsgType>(9)), -99.0);
    EXPECT_TRUE(CsdkChatMsgTypeUtil::Equal(1.0, CsdkChatMsgType::MESSAGE_GROUP));
    EXPECT_FALSE(CsdkChatMsgTypeUtil::Equal(1.5, CsdkChatMsgType::MESSAGE_GROUP));
}

TEST(CsdkChatNotifyTypeUtilTest, WireNumbers) {
    using N = CsdkChatNotifyType;
    // These are checked by name with their wire numbers written out, while the loop below casts
    // between number and enumerator and so needs both to be equal.
    EXPECT_EQ(CsdkChatNotifyTypeUtil::DeCode(-2), N::NOTIFY_ERROR);
    EXPECT_EQ(CsdkChatNotifyTypeUtil::Code(N::NOTIFY_ERROR), -2);
    EXPECT_EQ(CsdkChatNotifyTypeUtil::DeCode(-1), N::NOTIFY_INVALID);
    EXPECT_EQ(CsdkChatNotifyTypeUtil::Code(N::NOTIFY_INVALID), -1);
    // Two enumerators share -999, so encoding cannot be undone for NOTIFY_FAIL: -999 decodes to
    // NOTIFY_UNKNOWN.
    EXPECT_EQ(CsdkChatNotifyTypeUtil::Code(N::NOTIFY_FAIL), -999);
    EXPECT_EQ(CsdkChatNotifyTypeUtil::Code(N::NOTIFY_UNKNOWN), -999);
    for (int64_t code : std::initializer_list<int64_t>{
             0,   1,    2,    3,    4,    5,    6,    8,    9,    10,   11,   13,
             100, 3000, 3001, 3002, 3003, 3004, 3005, 4001, 4002, 4004, 4005, 4006}) {
        EXPECT_EQ(static_cast<int64_t>(CsdkChatNotifyTypeUtil::DeCode(code)), code);
        EXPECT_EQ(CsdkChatNotifyTypeUtil::Code(static_cast<N>(code)), static_cast<double>(code));
    }
    // 7, 12 and 4003 are gaps inside the listed ranges. 1 << 40 has all of its low 32 bits zero,
    // so narrowing it before the lookup would turn it into the valid code 0.
    for (int64_t code :
         std::initializer_list<int64_t>{7, 12, 4003, -999, -99, -3, 5000, int64_t{1} << 40}) {
        EXPECT_EQ(CsdkChatNotifyTypeUtil::DeCode(code), N::NOTIFY_UNKNOWN) << code;
    }
    EXPECT_TRUE(CsdkChatNotifyTypeUtil::Equal(3002.0, N::NOTIFY_FRIEND_ADD_SUCCESS));
    EXPECT_FALSE(CsdkChatNotifyTypeUtil::Equal(-99.0, N::NOTIFY_ERROR));
}

TEST(CsdkChatMsgContentTypeUtilTest, Names) {
    EXPECT_EQ(CsdkChatMsgContentTypeUtil::Name(CsdkChatMsgContentType::Text), "text");
    EXPECT_EQ(CsdkChatMsgContentTypeUtil::Name(CsdkChatMsgContentType::Struct), "struct");
    EXPECT_EQ(CsdkChatMsgContentTypeUtil::Name(CsdkChatMsgContentType::Voice), "voice");
}

TEST(CsdkCommandTypeUtilTest, DecodesExactly) {
    struct Row {
        const char* text;
        CsdkCommandType type;
    };
    // Command texts are case sensitive, and a text with the "VTE:" prefix does not count as a
    // command.
    for (Row r :
         {Row{"VTC:KickOff", CsdkCommandType::VTC_KickOff},
          Row{"VTC:MsgClean", CsdkCommandType::VTC_MsgClean},
          Row{"VTC:RoomQuit", CsdkCommandType::VTC_RoomQuit},
          Row{"vtc:kickoff", CsdkCommandType::VTC_Unknown}, Row{"", CsdkCommandType::VTC_Unknown},
          Row{"VTE:Custom", CsdkCommandType::VTC_Unknown}}) {
        EXPECT_EQ(CsdkCommandTypeUtil::Decode(r.text), r.type) << r.text;
    }
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses.
    EXPECT_STREQ(CsdkChatNotifyConst::OnMsgObserverRt, "VCE.RT.MsgObserverRt");
    EXPECT_STREQ(CsdkChatNotifyConst::CommandREFRESH_FRIEND_ADD_DELETE_PUSH_NOTIFY,
                 "VCE.REFRESH_FRIEND_ADD_DELETE_PUSH_NOTIFY");
}

TEST(CsdkChatConversationTypeUtilTest, WireCodesAndReports) {
    using T = CsdkChatConversationType;
    engine::LogCapture log;
    EXPECT_EQ(CsdkChatConversationTypeUtil::Encode(T::Single), 0);
    EXPECT_EQ(CsdkChatConversationTypeUtil::Encode(T::ChatRoom), 1);
    EXPECT_EQ(CsdkChatConversationTypeUtil::Encode(T::System), 2);
    EXPECT_EQ(CsdkChatConversationTypeUtil::Encode(T::Custom), 3);
    EXPECT_EQ(log.Lines().size(), 0u);
    // Group has no wire code: the answer is -1 with one error line, whereas the four types above
    // encode without logging anything.
    EXPECT_EQ(CsdkChatConversationTypeUtil::Encode(T::Group), -1);
    EXPECT_EQ(log.Count(engine::LogKind::Error, "not has type: Group"), 1);
    EXPECT_EQ(CsdkChatConversationTypeUtil::Decode(0), T::Single);
    EXPECT_EQ(CsdkChatConversationTypeUtil::Decode(1), T::ChatRoom);
    EXPECT_EQ(CsdkChatConversationTypeUtil::Decode(3), T::Custom);
    // The two directions are not symmetric: System encodes to 2, but 2 decodes to UnKnown and is
    // reported.
    EXPECT_EQ(CsdkChatConversationTypeUtil::Decode(2), T::UnKnown);
    EXPECT_EQ(
        log.Count(engine::LogKind::Error, "now not support CsdkChatConversationType Type: [ 2 ]"),
        1);
    EXPECT_EQ(CsdkChatConversationTypeUtil::Decode(std::string("3")), T::Custom);
    // The text form compares text. Parsing "03" as a number would give 3 and wrongly yield Custom.
    EXPECT_EQ(CsdkChatConversationTypeUtil::Decode(std::string("03")), T::UnKnown);
    EXPECT_EQ(log.Count(engine::LogKind::Error, "not has code: 03"), 1);
}

}  // namespace
}  // namespace vorn::chat
