#pragma once

#include <vector>

#include "tools/chatd/http/ChatdRoute.h"

namespace vorn::chatd {

class ChatdSocial;

// The content-safety paths: a text checked against the filter's word table (and reported
// when asked), and a player reported with the offending text.
class ChatdSecurityRoutes {
public:
    static std::vector<ChatdRoute> All(ChatdSocial& social);
};

}  // namespace vorn::chatd
