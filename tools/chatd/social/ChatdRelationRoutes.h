#pragma once

#include <vector>

#include "tools/chatd/http/ChatdRoute.h"

namespace vorn::chatd {

class ChatdSocial;

// The relationship and search paths: friend applications with their act tokens, agree and
// refuse, friend delete and list, blocks and the blocked list, the refresh, user searches by
// fields and by conditions, and the newer generation's batch delete, friend update and batch
// online status.
class ChatdRelationRoutes {
public:
    static std::vector<ChatdRoute> All(ChatdSocial& social);
};

}  // namespace vorn::chatd
