/*
 * Holds filters and paging for friend queries, with constructors that each set a different subset
 * and leave the other fields at their defaults.
 */
#pragma once

#include <cstdint>
#include <string>

#include "chat/foundation/entities/CsdkChatBaseReq.h"

namespace vorn::chat {

// Friend list and user search. Every constructor starts the texts empty and pageSize at 10.
struct CsdkChatFriendArgs : CsdkChatBaseReq {
    std::string city;
    int32_t gender = 0;
    std::string keywords;
    int32_t latitude = 0;
    int32_t longitude = 0;
    int32_t nearby = 0;
    int32_t pageNo = 0;
    int32_t pageSize = 10;
    int32_t rec = 0;
    std::string roleId;
    std::string roleName;
    int32_t showAssets = 0;
    std::string slogan;
    std::string tag;

    explicit CsdkChatFriendArgs(int32_t showAssetsValue) : showAssets(showAssetsValue) {}
    CsdkChatFriendArgs(int32_t pageNoValue, int32_t pageSizeValue)
        : pageNo(pageNoValue), pageSize(pageSizeValue) {}
    // showAssets comes first: (1, 2, 20) gives showAssets 1, pageNo 2 and pageSize 20, whereas (2,
    // 20) picks the constructor above and sets only the paging.
    CsdkChatFriendArgs(int32_t showAssetsValue, int32_t pageNoValue, int32_t pageSizeValue)
        : pageNo(pageNoValue), pageSize(pageSizeValue), showAssets(showAssetsValue) {}
    CsdkChatFriendArgs(std::string productIdValue, std::string serverIdValue,
                       int32_t showAssetsValue)
        : showAssets(showAssetsValue) {
        // productId and serverId belong to the base, and a constructor's initialiser list cannot
        // name inherited members, so they are assigned in the body.
        productId = std::move(productIdValue);
        serverId = std::move(serverIdValue);
    }
    CsdkChatFriendArgs(std::string productIdValue, std::string serverIdValue, int32_t pageNoValue,
                       int32_t pageSizeValue)
        : pageNo(pageNoValue), pageSize(pageSizeValue) {
        productId = std::move(productIdValue);
        serverId = std::move(serverIdValue);
    }
};

}  // namespace vorn::chat
