#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chatd {

// A product the service knows, with the key its requests are signed with.
struct ChatdProduct {
    std::string id;
    std::string key;
};

// A user, made at its first role login.
struct ChatdUser {
    std::string uid;
    std::string productId;
    std::string serverId;
    std::string roleId;
    std::string roleName;
    std::string avatarUrl;
    int32_t gender = 0;
    int64_t createTime = 0;
    int64_t version = 1;
    std::map<std::string, std::string> extra;
};

// One signed-in session: what an API token stands for.
struct ChatdLogin {
    std::string token;
    std::string uid;
    std::string productId;
    std::string serverId;
    std::string roleId;
};

// A role login as the client asks for it.
struct ChatdRoleLogin {
    std::string serverId;
    std::string roleId;
    std::string roleName;
    std::string avatarUrl;
    int32_t gender = 0;
    std::map<std::string, std::string> extra;
};

// The in-memory state of the development chat service: the product, its users and their
// logins. Any thread (one lock); later parts of the service keep their state beside it.
class ChatdState {
public:
    ChatdState(ChatdProduct product, std::shared_ptr<const engine::Clock> clock);

    const ChatdProduct& product() const { return product_; }
    // Wall-clock milliseconds since 1970 as the service sees them.
    int64_t NowMs() const;

    // Signs a role in (making its user on the first login) and issues a new token; the
    // role's earlier tokens stay valid.
    std::pair<ChatdUser, ChatdLogin> LoginRole(const ChatdRoleLogin& login);
    // An authorisation code for a role (its user made when new); good for one login.
    std::pair<ChatdUser, std::string> IssueAuthCode(const ChatdRoleLogin& login);
    // Spends the code; nothing for an unknown or spent one.
    std::optional<std::pair<ChatdUser, ChatdLogin>> LoginByAuthCode(std::string_view authCode);

    // The token check of every part of the service: the login a token of this product
    // stands for, or nothing (unknown, revoked, or another product's).
    std::optional<ChatdLogin> FindLogin(std::string_view productId, std::string_view token) const;
    // Ends the token: later requests with it are answered as expired.
    void RevokeToken(std::string_view token);

    std::optional<ChatdUser> FindUser(std::string_view uid) const;
    // Changes a user in place and counts its version up; false for an unknown uid.
    bool UpdateUser(std::string_view uid, const std::function<void(ChatdUser&)>& change);
    // Every user, by uid.
    std::vector<ChatdUser> Users() const;
    // True while one of the user's tokens is valid.
    bool IsSignedIn(std::string_view uid) const;
    std::optional<ChatdUser> FindUserByRole(std::string_view serverId,
                                            std::string_view roleId) const;

private:
    ChatdUser& UserFor(const ChatdRoleLogin& login) REQUIRES(mutex_);
    std::string NewSecret(std::string_view prefix) REQUIRES(mutex_);

    const ChatdProduct product_;
    const std::shared_ptr<const engine::Clock> clock_;

    mutable Mutex mutex_;
    uint64_t counter_ GUARDED_BY(mutex_) = 0;
    std::map<std::string, ChatdUser, std::less<>> usersByUid_ GUARDED_BY(mutex_);
    // "serverId/roleId" to uid.
    std::map<std::string, std::string, std::less<>> uidByRole_ GUARDED_BY(mutex_);
    std::map<std::string, ChatdLogin, std::less<>> logins_ GUARDED_BY(mutex_);
    std::map<std::string, std::string, std::less<>> authCodes_ GUARDED_BY(mutex_);
};

}  // namespace vorn::chatd
