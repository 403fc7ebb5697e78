#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "chat/foundation/events/Delegate.h"

namespace vorn::chat::detail {

// The type a send argument counts as: its decayed type, with every kind of text as
// std::string, so that Send(name, "text") reaches a handler of std::string, and integers by
// width and signedness.
template <class A>
struct SendArgType {
    using D = std::decay_t<A>;
    static constexpr bool kText = std::is_same_v<D, const char*> || std::is_same_v<D, char*> ||
                                  std::is_same_v<D, std::string_view>;
    using type = std::conditional_t<kText, std::string, CanonicalArg<D>>;
};

template <class A>
using SendArg = typename SendArgType<A>::type;

template <class A>
decltype(auto) ToSendArg(A&& a) {
    using D = std::decay_t<A>;
    if constexpr (std::is_array_v<std::remove_reference_t<A>>) {
        return std::string(a);
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        return a ? std::string(a) : std::string();
    } else if constexpr (std::is_same_v<D, std::string_view>) {
        return std::string(a);
    } else {
        return static_cast<const D&>(a);
    }
}

}  // namespace vorn::chat::detail
