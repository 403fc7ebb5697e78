#pragma once

#include <vector>

#include "tools/chatd/http/ChatdRoute.h"

namespace vorn::chatd {

class ChatdSocial;

// The group and chat-room paths: find, create, join (making the room when there is none),
// quit, update and dismiss (owner only), the member pages (page numbers count from 0), the
// counters, and the caller's own groups.
class ChatdGroupRoutes {
public:
    static std::vector<ChatdRoute> All(ChatdSocial& social);
};

}  // namespace vorn::chatd
