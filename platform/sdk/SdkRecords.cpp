/*
 * Writes outgoing records as JSON text and reads the messages that come back. Each ToJson fills an
 * ordered object and ends in Dump, which fixes the output format in one place. Incoming text goes
 * through ParseResultObject first, then MemberText takes single members out of the object. Bad
 * input shows as an empty optional, not as an exception.
 */
#include "platform/sdk/SdkRecords.h"

#include <nlohmann/json.hpp>

namespace vorn::platform {
namespace {
using Json = nlohmann::ordered_json;

// Bad UTF-8 from a caller is replaced, never thrown.
std::string Dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}
}  // namespace

std::string JsonQuote(const std::string& text) {
    return Dump(Json(text));
}

std::optional<nlohmann::json> ParseResultObject(std::string_view text) {
    bool tooDeep = false;
    // Values nested past the cap are dropped as they are read (the parse itself keeps no
    // stack of its own), and the whole result then counts as malformed.
    auto j = nlohmann::json::parse(
        text,
        [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            // The flag is never lowered during a parse, so after the first value that is too deep
            // all later ones are refused too.
            if (depth > kMaxResultDepth) tooDeep = true;
            return !tooDeep;
        },
        false);
    // With exceptions off, a syntax error or an empty text yields a discarded value. That is not
    // an object, so this one test also covers it.
    if (tooDeep || !j.is_object()) return std::nullopt;
    return j;
}

std::optional<std::string> MemberText(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    // Absent and null give an empty string, which is a valid answer; callers must tell it apart
    // from the empty optional that marks a malformed result.
    if (it == object.end() || it->is_null()) return std::string();
    if (it->is_string()) return it->get<std::string>();
    if (it->is_structured()) return std::nullopt;
    return it->dump();
}

std::string ToJson(const UserInfo& r) {
    // The ordered object keeps insertion order, so the order of these assignments is the order of
    // the fields in the text.
    Json j = Json::object();
    j["accessToken"] = r.accessToken;
    j["userName"] = r.userName;
    j["userId"] = r.userId;
    j["isFristLogin"] = r.isFristLogin;
    return Dump(j);
}

std::string ToJson(const GameRoleInfo& r) {
    Json j = Json::object();
    j["serverId"] = r.serverId;
    j["serverName"] = r.serverName;
    j["roleId"] = r.roleId;
    j["roleName"] = r.roleName;
    j["roleLevel"] = r.roleLevel;
    return Dump(j);
}

std::string ToJson(const OrderInfo& r, const char* extraParamsName) {
    Json j = Json::object();
    j["goodsId"] = r.goodsId;
    // The name must differ from the other three keys: passing "cpOrder", for instance, would let
    // the next line overwrite the extra params.
    j[extraParamsName] = r.extraParams;
    j["cpOrder"] = r.cpOrder;
    j["callbackUrl"] = r.callbackUrl;
    return Dump(j);
}

std::string ToJson(const ShareInfo& r) {
    Json j = Json::object();
    // Enums travel as their numbers, so WeChat is written as 3.
    j["sharePlatform"] = static_cast<int>(r.sharePlatform);
    j["shareType"] = static_cast<int>(r.shareType);
    j["title"] = r.title;
    j["text"] = r.text;
    j["url"] = r.url;
    j["imagePath"] = r.imagePath;
    return Dump(j);
}

std::string ToJson(const TextDict& dict) {
    Json j = Json::object();
    // A repeated key keeps its first position but takes the last value.
    for (auto& [k, v] : dict) j[k] = v;
    return Dump(j);
}

}  // namespace vorn::platform
