#include "tools/chatd/state/ChatdState.h"

#include <openssl/rand.h>

#include <cstdio>

namespace vorn::chatd {

ChatdState::ChatdState(ChatdProduct product, std::shared_ptr<const engine::Clock> clock)
    : product_(std::move(product)),
      clock_(clock ? std::move(clock) : std::make_shared<engine::RealClock>()) {}

int64_t ChatdState::NowMs() const {
    return clock_->UtcNowMs();
}

std::string ChatdState::NewSecret(std::string_view prefix) {
    unsigned char bytes[16];
    RAND_bytes(bytes, sizeof bytes);
    std::string text(prefix);
    char hex[3];
    for (unsigned char b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        text += hex;
    }
    return text;
}

ChatdUser& ChatdState::UserFor(const ChatdRoleLogin& login) {
    const std::string roleKey = login.serverId + "/" + login.roleId;
    if (auto it = uidByRole_.find(roleKey); it != uidByRole_.end()) {
        ChatdUser& user = usersByUid_.at(it->second);
        if (!login.roleName.empty()) user.roleName = login.roleName;
        if (!login.avatarUrl.empty()) user.avatarUrl = login.avatarUrl;
        for (const auto& [key, value] : login.extra) user.extra[key] = value;
        return user;
    }
    ChatdUser user;
    user.uid = "u" + std::to_string(100000 + ++counter_);
    user.productId = product_.id;
    user.serverId = login.serverId;
    user.roleId = login.roleId;
    user.roleName = login.roleName;
    user.avatarUrl = login.avatarUrl;
    user.gender = login.gender;
    user.createTime = NowMs();
    user.extra = login.extra;
    uidByRole_[roleKey] = user.uid;
    return usersByUid_[user.uid] = std::move(user);
}

std::pair<ChatdUser, ChatdLogin> ChatdState::LoginRole(const ChatdRoleLogin& login) {
    MutexLock lock(mutex_);
    const ChatdUser& user = UserFor(login);
    ChatdLogin session{NewSecret("t"), user.uid, product_.id, user.serverId, user.roleId};
    logins_[session.token] = session;
    return {user, session};
}

std::pair<ChatdUser, std::string> ChatdState::IssueAuthCode(const ChatdRoleLogin& login) {
    MutexLock lock(mutex_);
    const ChatdUser& user = UserFor(login);
    std::string code = NewSecret("c");
    authCodes_[code] = user.uid;
    return {user, code};
}

std::optional<std::pair<ChatdUser, ChatdLogin>> ChatdState::LoginByAuthCode(
    std::string_view authCode) {
    MutexLock lock(mutex_);
    auto it = authCodes_.find(authCode);
    if (it == authCodes_.end()) return std::nullopt;
    const ChatdUser user = usersByUid_.at(it->second);
    authCodes_.erase(it);
    ChatdLogin session{NewSecret("t"), user.uid, product_.id, user.serverId, user.roleId};
    logins_[session.token] = session;
    return std::pair{user, session};
}

std::optional<ChatdLogin> ChatdState::FindLogin(std::string_view productId,
                                                std::string_view token) const {
    MutexLock lock(mutex_);
    auto it = logins_.find(token);
    if (it == logins_.end() || it->second.productId != productId) return std::nullopt;
    return it->second;
}

void ChatdState::RevokeToken(std::string_view token) {
    MutexLock lock(mutex_);
    if (auto it = logins_.find(token); it != logins_.end()) logins_.erase(it);
}

std::optional<ChatdUser> ChatdState::FindUser(std::string_view uid) const {
    MutexLock lock(mutex_);
    auto it = usersByUid_.find(uid);
    if (it == usersByUid_.end()) return std::nullopt;
    return it->second;
}

std::optional<ChatdUser> ChatdState::FindUserByRole(std::string_view serverId,
                                                    std::string_view roleId) const {
    MutexLock lock(mutex_);
    auto it = uidByRole_.find(std::string(serverId) + "/" + std::string(roleId));
    if (it == uidByRole_.end()) return std::nullopt;
    return usersByUid_.at(it->second);
}

bool ChatdState::UpdateUser(std::string_view uid, const std::function<void(ChatdUser&)>& change) {
    MutexLock lock(mutex_);
    auto it = usersByUid_.find(uid);
    if (it == usersByUid_.end()) return false;
    change(it->second);
    ++it->second.version;
    return true;
}

std::vector<ChatdUser> ChatdState::Users() const {
    MutexLock lock(mutex_);
    std::vector<ChatdUser> users;
    for (const auto& [uid, user] : usersByUid_) users.push_back(user);
    return users;
}

bool ChatdState::IsSignedIn(std::string_view uid) const {
    MutexLock lock(mutex_);
    for (const auto& [token, login] : logins_)
        if (login.uid == uid) return true;
    return false;
}

}  // namespace vorn::chatd
