#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdk/SdkEnums.h"

namespace vorn::platform {

// Records sent to the platform SDK's Java side. Their JSON form lists the fields in
// declaration order; a text never set is written as an empty string.

struct UserInfo {
    std::string accessToken;
    std::string userName;
    std::string userId;
    bool isFristLogin = false;
};

struct GameRoleInfo {
    std::string serverId;
    std::string serverName;
    std::string roleId;
    std::string roleName;
    std::string roleLevel;
};

struct OrderInfo {
    std::string goodsId;
    std::string extraParams;
    std::string cpOrder;
    std::string callbackUrl;
};

struct ShareInfo {
    SharePlatform sharePlatform = SharePlatform::None;
    ShareType shareType = ShareType::VornUSDKShareTypeLink;
    std::string title;
    std::string text;
    std::string url;
    std::string imagePath;
};

struct VornUPaymentOrder {
    std::string orderId;
};

// A text-keyed dictionary in its enumeration order.
using TextDict = std::vector<std::pair<std::string, std::string>>;
using MarketEventBundle = std::vector<std::pair<MARKET_EVENT, bool>>;

std::string ToJson(const UserInfo& r);
std::string ToJson(const GameRoleInfo& r);
// With `extraParamsName` the member "extraParams" is written under that name instead.
std::string ToJson(const OrderInfo& r, const char* extraParamsName = "extraParams");
std::string ToJson(const ShareInfo& r);
std::string ToJson(const TextDict& dict);

// The JSON text of one string (quoted and escaped), for the few texts built by hand.
std::string JsonQuote(const std::string& text);

// Platform results are flat records; one nested deeper than this is read as malformed.
inline constexpr int kMaxResultDepth = 32;

// A platform result's message as a JSON object; nothing when it is malformed, nests deeper
// than kMaxResultDepth or is not an object.
std::optional<nlohmann::json> ParseResultObject(std::string_view text);

// The text of a member of a platform result: a string as it is, a number or boolean as its
// JSON literal, "" when absent or null; nothing for an object or an array (a result that
// carries one where a text belongs is malformed).
std::optional<std::string> MemberText(const nlohmann::json& object, const char* name);

}  // namespace vorn::platform
