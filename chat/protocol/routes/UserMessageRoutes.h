#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vorn::chat {

// Where each request of the user, message, session, sentiment, friend (first generation) and
// search (second generation) schema files travels, and which reply it expects. Requests that
// the chat service offers no path for are listed with an empty path, so the reply type of
// every request can still be looked up.
class UserMessageRoutes {
public:
    enum class Generation { V2, V3beta };

    struct Route {
        std::string_view request;  // full protobuf name of the request message
        std::string_view reply;    // full protobuf name of the reply message
        Generation generation;
        std::string_view path;  // after the generation's base; empty: no path
    };

    // Bases after the configured service address.
    static constexpr std::string_view kV2Base = "/spi/v2";
    static constexpr std::string_view kV3betaBase = "/spi/v3beta";

    static std::span<const Route> All();

    // nullptr when the request is not one of these files'.
    static const Route* Find(std::string_view requestFullName);
    static const Route* FindByPath(Generation generation, std::string_view path);

    template <typename Request>
    static const Route* For() {
        return Find(Request::descriptor()->full_name());
    }

    static std::string_view Base(Generation generation);

    // The service address, the generation's base and the path, joined as they are (no slash
    // added or removed). Empty when the route has no path.
    static std::string Url(std::string_view serviceAddress, const Route& route);
};

}  // namespace vorn::chat
