#pragma once

#include <vector>

#include "tools/chatd/http/ChatdRoute.h"

namespace vorn::chatd {

class ChatdSocial;

// The user paths: uid by role, user by uid, by role and server, lists by role ids or uids,
// and the signed-in user's profile and extras. A lookup without a server id looks on the
// caller's own server; any other server may be named.
class ChatdUserRoutes {
public:
    static std::vector<ChatdRoute> All(ChatdSocial& social);
};

}  // namespace vorn::chatd
