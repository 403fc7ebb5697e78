/*
 * Checks how raw numbers and names turn into chat codes and back. Numbers go through GetEnum,
 * which falls back to CODE_ERROR, while names go through ToString and TryParse, which also know
 * negative members.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "chat/foundation/codes/CsdkChatCode.h"

namespace vorn::chat {
namespace {

TEST(CsdkChatCodeTest, GetEnumMapsOnlyPositiveMembers) {
    struct Case {
        int32_t in;
        CsdkChatCode out;
    };
    // 2012 and 4007 are positive but belong to no member, so they fall back. So does -92, although
    // it is a real member, because numbers below 1 are not accepted.
    const Case cases[] = {
        {2000, CsdkChatCode::CODE_SUCCEED},
        {2008, CsdkChatCode::CODE_AUTH_EXPIRED},
        {3006, CsdkChatCode::OpResultRsBlockedDist},
        {3009, CsdkChatCode::OpResultRsFriendApplyMaxLimited},
        {4004, CsdkChatCode::CODE_USER_IN_OTHER_TEAM},
        {5003, CsdkChatCode::CODE_MSG_EVIL},
        {6001, CsdkChatCode::OpResultSessionOrderLimit},
        {2012, CsdkChatCode::CODE_ERROR},
        {4007, CsdkChatCode::CODE_ERROR},
        {1, CsdkChatCode::CODE_ERROR},
        {std::numeric_limits<int32_t>::max(), CsdkChatCode::CODE_ERROR},
        {0, CsdkChatCode::CODE_ERROR},
        {-1, CsdkChatCode::CODE_ERROR},
        {-92, CsdkChatCode::CODE_ERROR},
        {-199, CsdkChatCode::CODE_ERROR},
        {std::numeric_limits<int32_t>::min(), CsdkChatCode::CODE_ERROR},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsdkChatCodeTool::GetEnum(c.in), c.out) << c.in;
    }
}

TEST(CsdkChatCodeTest, NamesAreTheMemberNames) {
    EXPECT_EQ(ToString(CsdkChatCode::CODE_ERROR), "CODE_ERROR");
    EXPECT_EQ(ToString(CsdkChatCode::OpResultRsTargetMaxLimited), "OpResultRsTargetMaxLimited");
    EXPECT_EQ(ToString(CsdkChatCode::CODE_Apply_BLOCKED), "CODE_Apply_BLOCKED");
    EXPECT_EQ(ToString(CsdkChatCode::CODE_REALTIME_NOT_FIND_CODE), "CODE_REALTIME_NOT_FIND_CODE");
    // A value without a member prints as its number.
    EXPECT_EQ(ToString(static_cast<CsdkChatCode>(12345)), "12345");
    CsdkChatCode c{};
    // ASSERT, since c holds no parsed value if this fails.
    ASSERT_TRUE(TryParse("CODE_AUTH_NOT_PASS", c));
    EXPECT_EQ(static_cast<int>(c), -92);
    // An unknown name is reported by the return value, not by an exception.
    EXPECT_FALSE(TryParse("CODE_NOPE", c));
}

}  // namespace
}  // namespace vorn::chat
