#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/cache/VLRUCache.h"

namespace vorn::chat {

// Role id to uid.
using CsdkRole2UidMappingLru = runtime::VLRUCache<std::string, std::string>;
// Uid or role id to profile; the cached profile is the caller's object itself.
using CsdkUserProfileLru = runtime::VLRUCache<std::string, std::shared_ptr<CsdkChatUserProfile>>;

// The connection service's user caches, shared by the user and relationship managers and
// the data layer from reply and worker threads. Writers take the write side of the one
// lock, lookups the read side; each cache keeps its own lock inside, always taken second.
class CsdkUserMappingMrg {
public:
    using Profile = std::shared_ptr<CsdkChatUserProfile>;

    CsdkUserMappingMrg();

    // Nothing when roleId or uid is empty or the profile is null; otherwise uid to profile,
    // roleId to uid, roleId to profile.
    void SaveRoleMappingByUid(const std::string& roleId, const std::string& uid,
                              const Profile& userProfile);
    // The same for each profile in order, under one write lock; profiles with empty ids are
    // stored under the empty key, absent profiles are skipped.
    void SaveRoleMappingByUid_BatchList(const std::vector<Profile>& userProfile);
    // roleId to profile; the uid caches are not touched. An absent profile is skipped.
    void SaveProfileByRoleID(const Profile& userProfile);
    void SaveProfileByRoleID(const std::vector<Profile>& userProfile);

    // The cached value or empty / null; a hit counts as a use.
    std::string RoleMappingToUidByKey(const std::string& key);
    Profile RoleMappingUserProfile(const std::string& roleId);
    Profile UidMappingUserProfile(const std::string& uid);

private:
    // Keeps the three caches consistent with each other; taken before any cache's own lock.
    vorn::SharedMutex m_locker;
    CsdkRole2UidMappingLru m_roleMapping GUARDED_BY(m_locker){
        CsdkStaticSetting::MaxUserProfileCacheSize};
    CsdkUserProfileLru m_uidProfileLru GUARDED_BY(m_locker){
        CsdkStaticSetting::MaxUserProfileCacheSize};
    CsdkUserProfileLru m_roleProfileLru GUARDED_BY(m_locker){
        CsdkStaticSetting::MaxUserProfileCacheSize};
};

}  // namespace vorn::chat
