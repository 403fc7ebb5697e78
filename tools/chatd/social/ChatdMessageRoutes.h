#pragma once

#include <vector>

#include "tools/chatd/http/ChatdRoute.h"

namespace vorn::chatd {

class ChatdSocial;

// The message and session paths: send, newest, history, the session list and its delete in
// the first generation; translate, delete, clean up, revoke and pin in the newer one. A
// session is named by the caller's mark ("0:" and the other user's uid, "1:" and the group
// id, "3:" and the channel id) or by a newer-generation session key (the other role and its
// server, the group's custom id, or the channel).
class ChatdMessageRoutes {
public:
    static std::vector<ChatdRoute> All(ChatdSocial& social);
};

}  // namespace vorn::chatd
