/*
 * Joins the parts of the social side to one shared state and hands their routes to the HTTP
 * server. User and content handlers point into this object, so it must outlive their use.
 */
#include "tools/chatd/social/ChatdSocial.h"

#include "tools/chatd/social/ChatdGroupRoutes.h"
#include "tools/chatd/social/ChatdMessageRoutes.h"
#include "tools/chatd/social/ChatdRelationRoutes.h"
#include "tools/chatd/social/ChatdSecurityRoutes.h"
#include "tools/chatd/social/ChatdUserRoutes.h"

namespace vorn::chatd {

// views_ holds a reference to relations_, which is declared, and so constructed, before it.
ChatdSocial::ChatdSocial(ChatdState& state)
    : state_(state),
      relations_(state),
      groups_(state),
      messages_(state),
      views_(state, relations_) {}

void ChatdSocial::Install(ChatdHttpServer& http) {
    for (auto* routes : {&ChatdUserRoutes::All, &ChatdRelationRoutes::All, &ChatdGroupRoutes::All,
                         &ChatdMessageRoutes::All, &ChatdSecurityRoutes::All})
        for (auto& route : routes(*this)) http.AddRoute(std::move(route));
}

}  // namespace vorn::chatd
