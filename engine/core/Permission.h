#pragma once

#include <string>
#include <vector>

namespace vorn::engine {

// The platform's run-time permissions: whether the user has granted one, and the system
// request, whose dialog answers later or never (the answer is not part of the request). The
// stand-in keeps the grants a test or the demo sets and records every request. Any thread.
class Permission {
public:
    static constexpr const char* PostNotifications = "android.permission.POST_NOTIFICATIONS";

    static bool HasUserAuthorizedPermission(const std::string& permission);
    static void RequestUserPermission(const std::string& permission);

    static void SetAuthorized(const std::string& permission, bool authorized);
    // Every request made, in order.
    static std::vector<std::string> requests();
    // Nothing granted, nothing requested (tests).
    static void Reset();
};

}  // namespace vorn::engine
