#pragma once

#include <string>

namespace vorn::chatd {

// What one operation of the service's state came to: 2000, or a refusal with the code and
// text the service answers.
struct ChatdOutcome {
    int code = 2000;
    std::string msg = "success";

    bool ok() const { return code == 2000; }
    static ChatdOutcome Ok() { return {}; }
    static ChatdOutcome Fail(int code, std::string msg) { return {code, std::move(msg)}; }
};

// The service's codes for refusals.
namespace ChatdCodes {
inline constexpr int kFail = 2001;
inline constexpr int kParamsInvalid = 2002;
inline constexpr int kNotFound = 2006;
inline constexpr int kPermissionDenied = 2010;
inline constexpr int kNotFriend = 3001;
inline constexpr int kBlocked = 3002;
inline constexpr int kAlreadyFriend = 3003;
inline constexpr int kApplyRepeated = 3005;
inline constexpr int kApplyBlocked = 3008;
inline constexpr int kNotJoinGroup = 4001;
inline constexpr int kGroupExists = 4006;
}  // namespace ChatdCodes

}  // namespace vorn::chatd
