/*
 * Keeps three bounded in-memory lookups for chat users: role id to uid, uid to profile and role id
 * to profile. The mapping saves fill all three under one write lock, so no lookup can run between
 * the steps of a save, while SaveProfileByRoleID refreshes the role side alone.
 */
#include "chat/foundation/settings/CsdkUserMappingMrg.h"

#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

CsdkUserMappingMrg::CsdkUserMappingMrg() = default;

void CsdkUserMappingMrg::SaveRoleMappingByUid(const std::string& roleId, const std::string& uid,
                                              const Profile& userProfile) {
    if (roleId.empty() || uid.empty() || !userProfile) return;
    vorn::WriterLock lock(m_locker);
    m_uidProfileLru.Set(uid, userProfile);
    m_roleMapping.Set(roleId, uid);
    m_roleProfileLru.Set(roleId, userProfile);
}

void CsdkUserMappingMrg::SaveRoleMappingByUid_BatchList(const std::vector<Profile>& userProfile) {
    vorn::WriterLock lock(m_locker);
    for (const auto& profile : userProfile) {
        if (!profile) continue;
        // The ids come from the profile itself here, whereas SaveRoleMappingByUid uses the ids it
        // is given.
        m_uidProfileLru.Set(profile->uid, profile);
        m_roleMapping.Set(profile->roleId, profile->uid);
        m_roleProfileLru.Set(profile->roleId, profile);
    }
}

void CsdkUserMappingMrg::SaveProfileByRoleID(const Profile& userProfile) {
    if (!userProfile) return;
    vorn::WriterLock lock(m_locker);
    m_roleProfileLru.Set(userProfile->roleId, userProfile);
}

void CsdkUserMappingMrg::SaveProfileByRoleID(const std::vector<Profile>& userProfile) {
    vorn::WriterLock lock(m_locker);
    for (const auto& profile : userProfile) {
        if (profile) m_roleProfileLru.Set(profile->roleId, profile);
    }
}

std::string CsdkUserMappingMrg::RoleMappingToUidByKey(const std::string& key) {
    // A hit also updates the cache's order of use; the read side is enough because the cache has
    // its own lock.
    vorn::ReaderLock lock(m_locker);
    // A missing key and a key mapped to an empty uid look the same to the caller.
    return m_roleMapping.TryGet(key).value_or(std::string());
}

CsdkUserMappingMrg::Profile CsdkUserMappingMrg::RoleMappingUserProfile(const std::string& roleId) {
    vorn::ReaderLock lock(m_locker);
    return m_roleProfileLru.TryGet(roleId).value_or(nullptr);
}

CsdkUserMappingMrg::Profile CsdkUserMappingMrg::UidMappingUserProfile(const std::string& uid) {
    vorn::ReaderLock lock(m_locker);
    return m_uidProfileLru.TryGet(uid).value_or(nullptr);
}

}  // namespace vorn::chat
