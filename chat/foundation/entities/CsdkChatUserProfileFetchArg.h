/*
 * Carries the inputs of profile lookups by role, by uid or in batches. Each constructor takes the
 * identifying values, and the remaining fields keep defaults that the caller may change before
 * passing the object on. The text forms rely on CsdkBoolText for their flags.
 */
#pragma once

#include <any>
#include <string>
#include <vector>

namespace vorn::chat {

// Profile fetch arguments. Extra is the caller's object, handed back unchanged with the
// result; IsUseCache allows an answer from the user caches.

struct CsdkChatUserProfileFetchArg {
    bool IsSupportCrossServer = false;
    std::string ServerId;
    std::string RoleId;
    // Holds a copy of what is assigned, so a large or shared object is better stored as a
    // shared_ptr. Reading it back takes std::any_cast with the exact stored type.
    std::any Extra;
    // Off by default, so using cached profiles is the caller's choice.
    bool IsUseCache = false;

    // The role id comes first although ServerId is declared first; both are strings, so a swap
    // compiles unnoticed.
    CsdkChatUserProfileFetchArg(std::string roleId, std::string serverid)
        : ServerId(std::move(serverid)), RoleId(std::move(roleId)) {}
    std::string ToString() const;
};

struct CsdkChatUserProfileFetchArgForCs {
    std::string ServerId;
    std::string RoleId;
    std::any Extra;
    bool IsUseCache = false;

    CsdkChatUserProfileFetchArgForCs(std::string roleId, std::string serverId)
        : ServerId(std::move(serverId)), RoleId(std::move(roleId)) {}
    std::string ToString() const;
};

// A uid alone names the user, with no server id and no cache flag.
struct CsdkChatUserProfileFetchArgByUid {
    std::string uid;
    std::any Extra;

    explicit CsdkChatUserProfileFetchArgByUid(std::string uidValue) : uid(std::move(uidValue)) {}
    std::string ToString() const;
};

struct CsdkChatUserProfileBatchFetchArg {
    std::vector<std::string> RoleIdArrays;
    std::any Extra;
    bool IsUseCache = false;

    explicit CsdkChatUserProfileBatchFetchArg(std::vector<std::string> roleIdArrays)
        : RoleIdArrays(std::move(roleIdArrays)) {}
    std::string ToString() const;
};

struct CsdkChatUserProfileBatchFetchArgForCs {
    std::vector<std::string> RoleIds;
    // One server id covers the whole batch, so roles on different servers need separate arguments.
    std::string ServerId;
    std::any Extra;
    bool IsUseCache = false;

    CsdkChatUserProfileBatchFetchArgForCs(std::vector<std::string> roleIds,
                                          std::string targetServerId)
        : RoleIds(std::move(roleIds)), ServerId(std::move(targetServerId)) {}
    std::string ToString() const;
};

// Booleans in text forms read True and False.
inline const char* CsdkBoolText(bool value) {
    // Both are string literals, so the returned pointer stays valid for the whole run.
    return value ? "True" : "False";
}

}  // namespace vorn::chat
