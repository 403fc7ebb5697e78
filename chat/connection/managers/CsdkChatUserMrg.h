#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkChatUserProfileFetchArg.h"
#include "chat/foundation/entities/CsdkUserLoginReq.h"
#include "chat/foundation/slots/CsdkUserMrgDelegateProxy.h"
#include "client/v2/dto/user/user_dto.pb.h"

namespace vorn::chat {

class CsdkChatConnInitConfig;
class CsdkUserMappingMrg;

// The service client's user directory: role ids to uids and profiles, profiles by uid, many
// profiles by role ids in one request, and the signed-in user's profile and extras. What it
// learns goes into the connection service's user caches.
//
// Every operation answers its callback exactly once: argument errors at once on the caller's
// thread, the cache hit of UserProfileByUid at once, everything else in the request family's
// reply step on the main thread. Each request carries its own callback, so overlapping calls
// never exchange results. The manager keeps no state of its own; any thread.
class CsdkChatUserMrg : public std::enable_shared_from_this<CsdkChatUserMrg> {
public:
    using Profile = std::shared_ptr<CsdkChatUserProfile>;
    using QueryUidByRoleIdCall = CsdkUserMrgDelegateProxy::QueryUidByRoleId;
    using UserProfileCall = CsdkUserMrgDelegateProxy::UserProfileCall;
    using UserProfileSync = CsdkUserMrgDelegateProxy::UserProfileSync;
    using FetchBatchUsersProfileByRoleIdDelegate =
        CsdkUserMrgDelegateProxy::FetchBatchUsersProfileByRoleIdDelegate;
    // code, profile, msg
    using OnUserProfileByUid = std::function<void(CsdkChatCode, Profile, std::string)>;
    using ProfileAction = std::function<void(Profile)>;

    static constexpr const char* kNotFoundRoleId = "not found roleId by: ";

    CsdkChatUserMrg(std::string productId, std::shared_ptr<CsdkChatConnInitConfig> config,
                    std::shared_ptr<CsdkChatConnApiUtil> api,
                    std::shared_ptr<CsdkUserMappingMrg> cache);

    // "/user/uid" with the args' server and role id: (code, msg, uid on 2000).
    void QueryUidByRoleId(const CsdkChatQueryUidArgs& args, QueryUidByRoleIdCall callback,
                          std::any extra = {});
    // The same with the server id given first.
    void QueryUidByRoleIdAndServerId(const std::string& serverId, const CsdkChatQueryUidArgs& args,
                                     QueryUidByRoleIdCall callback, std::any extra = {});
    // "/user/find": the full profile (the action sees it first), or 2001 with the server's msg.
    void UserProfileFetchByUId(const CsdkChatUserProfileFetchArgByUid& args,
                               UserProfileCall callback, ProfileAction action = {});
    // "/user/uid" then "/user/find"; the profile is cached under the asked role id.
    void UserProfileFetchByRoleId(const CsdkChatUserProfileFetchArg& args,
                                  UserProfileCall callback);
    void UserProfileQueryByRoleId(const CsdkChatUserProfileFetchArg& args,
                                  UserProfileSync callback);
    // "/user/role" by role and server id: the short profile, cached.
    void UserProfileFetchByRoleIdAndServerId(const CsdkChatUserProfileFetchArgForCs& args,
                                             UserProfileCall callback);
    // "/user/list/role": one full profile per reply entry, in reply order, all cached.
    void UserProfileFetchByRoleId_Batch(const CsdkChatUserProfileBatchFetchArg& args,
                                        FetchBatchUsersProfileByRoleIdDelegate callback);
    // From the cache when allowed and present, else "/user/find".
    void UserProfileByUid(const std::string& uid, OnUserProfileByUid callback, bool isUseCache);

    using UpdateProfileCall = OnHttpObjResp<zezedu::client::v2::dto::user::UserUpdateResponse,
                                            zezedu::client::v2::dto::user::UserUpdateRequest>;
    using UpdateExtraCall =
        OnHttpObjResp<zezedu::client::v2::dto::user::UserProfileExtraUpdateResponse,
                      zezedu::client::v2::dto::user::UserProfileExtraUpdateRequest>;
    using OverwriteExtraCall =
        OnHttpObjResp<zezedu::client::v2::dto::user::UserProfileExtraOverwriteResponse,
                      zezedu::client::v2::dto::user::UserProfileExtraOverwriteRequest>;
    // The own role name, gender, avatar and profile extras; the family's result unchanged.
    void UpdateUserProfile(const CsdkChatUserProfile& profile, std::string mark,
                           UpdateProfileCall callback, std::any extra = {});
    // The own profile extras merged in, or put in place of all; a null record sends none.
    void UpdateUserExtra(const CsdkChatProfile* profile, UpdateExtraCall callback,
                         std::any extra = {});
    void OverwriteUserExtra(const CsdkChatProfile* profile, OverwriteExtraCall callback,
                            std::any extra = {});

    const std::string& ProductId() const { return m_productId; }

private:
    // The role lookup chain's result: the failing step's code, or 2000 with uid and profile.
    using ChainDone = std::function<void(CsdkChatCode, std::string, Profile)>;
    void RoleLookupChain(const std::string& roleId, const std::string& serverId, ChainDone done);
    void FetchByRoleId(const CsdkChatUserProfileFetchArg& args, UserProfileCall callback);

    const std::string m_productId;
    const std::shared_ptr<CsdkChatConnInitConfig> m_config;
    const std::shared_ptr<CsdkChatConnApiUtil> m_api;
    const std::shared_ptr<CsdkUserMappingMrg> m_cache;
};

}  // namespace vorn::chat
