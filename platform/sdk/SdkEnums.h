#pragma once

#include <string>

namespace vorn::platform {

// Result code of every platform SDK result. Codes outside the table are carried unchanged.
enum class EPcsdkErrorCode : int {
    Success = 0,
    Failed = -1,
    Cancel = -2,
    QuitGame = -3,
    click = -4,
    close = -5,
    AntiAddiction = 1,
    CancelAcccount = 2,
    ConnectError = 6100000,
};

// The member's name, or the decimal number for a code that is no member.
std::string EPcsdkErrorCodeName(EPcsdkErrorCode code);

enum class EPcsdkChannel : int { None = 0, Mainland = 1, Overseas = 2, Steam = 3, BiliBili = 4 };

enum class MARKET_EVENT : int {
    MARKET_ALL = 0,
    MARKET_REGISTER_SUCCESS = 1,
    MARKET_LOGIN_SUCCESS = 2,
    MARKET_LOGIN_FAILED = 3,
    MARKET_LOGIN_CANCEL = 4,
    MARKET_LOGOUT_SUCCESS = 5,
    MARKET_PAY_SUCCESS = 6,
    MARKET_PAY_FAILED = 7,
    MARKET_PAY_CANCEL = 8,
    MARKET_BEFORE_PAY = 9,
};

const char* MARKET_EVENTName(MARKET_EVENT event);

enum class SharePlatform : int {
    None = 0,
    QQ = 1,
    QZone = 2,
    WeChat = 3,
    WeChatMements = 4,
    Sina = 5,
    All = 6,
    FaceBook = 102,
    TwitterFriends = 103,
    Tweets = 104,
    IOS_System = 1000,
};

enum class ShareType : int {
    VornUSDKShareTypeLink = 1,
    VornUSDKShareTypeImage = 2,
    VornUSDKShareTypeText = 3,
};

}  // namespace vorn::platform
