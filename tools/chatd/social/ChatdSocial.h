#pragma once

#include <functional>
#include <string>

#include "tools/chatd/http/ChatdHttpServer.h"
#include "tools/chatd/http/ChatdRoute.h"
#include "tools/chatd/social/ChatdContent.h"
#include "tools/chatd/social/ChatdGroups.h"
#include "tools/chatd/social/ChatdMessages.h"
#include "tools/chatd/social/ChatdRelations.h"
#include "tools/chatd/social/ChatdViews.h"
#include "tools/chatd/state/ChatdState.h"

namespace vorn::chatd {

// The social side of the development chat service: relationships, groups and chat rooms,
// conversations and messages, and the content tables beside the users of the service state,
// and the protobuf paths that read and change them, installed on the HTTP side in place of
// its empty answers. Any thread: each part keeps its own lock.
class ChatdSocial {
public:
    explicit ChatdSocial(ChatdState& state);

    ChatdState& state() { return state_; }
    ChatdRelations& relations() { return relations_; }
    ChatdGroups& groups() { return groups_; }
    ChatdMessages& messages() { return messages_; }
    ChatdContent& content() { return content_; }
    const ChatdViews& views() const { return views_; }

    // Every path of users, relationships, search, groups, messages and content checks.
    void Install(ChatdHttpServer& http);

    // A path of the first or newer generation that needs a login.
    template <class Req, class Resp>
    static ChatdRoute V2(const char* path,
                         std::function<ChatdReply(const Req&, const ChatdLogin&)> handler) {
        return Of<Req, Resp>(std::string(ChatdHttpServer::kV2Base) + path,
                             ChatdRoute::Generation::V2, std::move(handler));
    }
    template <class Req, class Resp>
    static ChatdRoute V3(const char* path,
                         std::function<ChatdReply(const Req&, const ChatdLogin&)> handler) {
        return Of<Req, Resp>(std::string(ChatdHttpServer::kV3Base) + path,
                             ChatdRoute::Generation::V3beta, std::move(handler));
    }
    static ChatdReply Refused(const ChatdOutcome& outcome) {
        return ChatdReply::Fail(outcome.code, outcome.msg);
    }

private:
    template <class Req, class Resp>
    static ChatdRoute Of(std::string path, ChatdRoute::Generation generation,
                         std::function<ChatdReply(const Req&, const ChatdLogin&)> handler) {
        return ChatdRoute::Of<Req, Resp>(
            std::move(path), generation, ChatdRoute::Access::LoggedIn,
            [handler = std::move(handler)](const Req& request, const ChatdCall& call) {
                return handler(request, *call.login);
            });
    }

    ChatdState& state_;
    ChatdRelations relations_;
    ChatdGroups groups_;
    ChatdMessages messages_;
    ChatdContent content_;
    ChatdViews views_;
};

}  // namespace vorn::chatd
