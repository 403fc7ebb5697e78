#pragma once

#include <vector>

#include "tools/chatd/http/ChatdRoute.h"

namespace vorn::chatd {

// Every path of the protobuf API with its request and reply types: the first generation
// under "/spi/v2", the newer one under "/spi/v3beta", and the auth-code request. Logins and
// auth codes work on the service state; the other paths answer an empty reply until they are
// given state of their own (AddRoute replaces them).
class ChatdApiRoutes {
public:
    static std::vector<ChatdRoute> All();
};

}  // namespace vorn::chatd
