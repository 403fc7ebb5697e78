#pragma once

#include <google/protobuf/message.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "tools/chatd/state/ChatdState.h"

namespace vorn::chatd {

// An answer of the protobuf API: code and text, and on 2000 the serialised reply.
struct ChatdReply {
    int code = 2000;
    std::string msg = "success";
    std::string data;

    static ChatdReply Ok(const google::protobuf::Message& reply) {
        return {2000, "success", reply.SerializeAsString()};
    }
    static ChatdReply Fail(int code, std::string msg) { return {code, std::move(msg), {}}; }
};

// What a handler sees of one checked request.
struct ChatdCall {
    const google::protobuf::Message& request;
    // The caller's login; present on every path that needs one.
    const std::optional<ChatdLogin>& login;
    ChatdState& state;
};

// One path of the protobuf API: the generation whose envelope its requests carry, the request
// and reply types, whether it needs a login, and what it does.
struct ChatdRoute {
    enum class Generation { V2, V3beta };
    enum class Access { Open, LoggedIn };
    using Handler = std::function<ChatdReply(const ChatdCall&)>;

    std::string path;
    Generation generation = Generation::V2;
    Access access = Access::LoggedIn;
    const google::protobuf::Message* requestPrototype = nullptr;
    const google::protobuf::Message* replyPrototype = nullptr;
    Handler handler;

    // A path whose handler reads its request as Req; without a handler it answers 2000 with an
    // empty Resp.
    template <class Req, class Resp>
    static ChatdRoute Of(std::string path, Generation generation, Access access,
                         std::function<ChatdReply(const Req&, const ChatdCall&)> handler = {}) {
        ChatdRoute route;
        route.path = std::move(path);
        route.generation = generation;
        route.access = access;
        route.requestPrototype = &Req::default_instance();
        route.replyPrototype = &Resp::default_instance();
        if (handler) {
            route.handler = [handler = std::move(handler)](const ChatdCall& call) {
                return handler(static_cast<const Req&>(call.request), call);
            };
        }
        return route;
    }
};

}  // namespace vorn::chatd
