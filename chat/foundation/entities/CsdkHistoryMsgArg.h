#pragma once

#include <any>
#include <cstdint>
#include <string>

namespace vorn::chat {

// The data layer's history pull, by value.
struct CsdkHistoryMsgArg {
    // The history direction of the wire (message request's QueryDirection), same numbers.
    enum class QueryDirectionType : int32_t { None = 0, Newest = 1, Oldest = 2 };

    bool Reverse = false;
    bool NotTryNextPage = false;
    // The caller's object, handed back.
    std::any Transmission;
    std::string LastMsgId;
    int32_t Limit = 0;
    QueryDirectionType QueryDirection = QueryDirectionType::None;
    bool IsForbiddenCache = false;
};

}  // namespace vorn::chat
