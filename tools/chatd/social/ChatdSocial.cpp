#include "tools/chatd/social/ChatdSocial.h"

#include "tools/chatd/social/ChatdUserRoutes.h"

namespace vorn::chatd {

ChatdSocial::ChatdSocial(ChatdState& state)
    : state_(state), relations_(state), views_(state, relations_) {}

void ChatdSocial::Install(ChatdHttpServer& http) {
    for (auto& route : ChatdUserRoutes::All(*this)) http.AddRoute(std::move(route));
}

}  // namespace vorn::chatd
