/*
 * Turns user lookups and profile updates into protobuf requests, sends them through the shared API
 * helper and maps the replies to profile records. A lookup by role id takes one of two paths: two
 * requests chained through the uid, or a single request by role and server id. Lookups that save
 * to the cache do so before they answer, so a callback runs after the save. Reply steps that need
 * the cache or a further request hold a shared pointer to the manager, which keeps it alive until
 * the answer arrives; the others hold only the callback. Updates hand the caller's callback
 * straight to the helper and leave the cache alone.
 */
#include "chat/connection/managers/CsdkChatUserMrg.h"

#include "chat/connection/config/CsdkChatConnInitConfig.h"
#include "chat/connection/managers/CsdkManagerLog.h"
#include "chat/connection/managers/CsdkProfileMapping.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/settings/CsdkUserMappingMrg.h"

namespace vorn::chat {
namespace {

namespace user = zezedu::client::v2::dto::user;

// Reply steps compare against kOk alone, so any other code takes the failure path; kFail is the
// code for failures found on this side, such as an empty argument.
constexpr CsdkChatCode kOk = CsdkChatCode::CODE_SUCCEED;
constexpr CsdkChatCode kFail = CsdkChatCode::CODE_FAIL;

// The text is put together inside the lambda, not before the call. The lambda holds its arguments
// by reference, so it has to run before this function returns. A null profile logs an empty arg
// part.
void LogExtraLine(const char* name, const CsdkChatProfile* profile, const std::string& url) {
    LogHelper::LogTrack([&] {
        return std::string("++++++ ") + name + "=> arg:" + (profile ? profile->ToString() : "") +
               " |uri:" + url;
    });
}

// Serves both extras requests, which are separate message types that share an extra map field. A
// null profile gives a request with an empty map, not an error.
template <class Req>
Req ExtraRequest(const CsdkChatProfile* profile) {
    Req request;
    if (profile)
        for (const auto& [key, value] : profile->extra) (*request.mutable_extra())[key] = value;
    return request;
}

}  // namespace

// The manager has to be owned by a shared_ptr before its lookups are called, because several of
// them call shared_from_this(), which throws when no owner exists. The product id is only stored
// for ProductId(); no request here carries it.
CsdkChatUserMrg::CsdkChatUserMrg(std::string productId,
                                 std::shared_ptr<CsdkChatConnInitConfig> config,
                                 std::shared_ptr<CsdkChatConnApiUtil> api,
                                 std::shared_ptr<CsdkUserMappingMrg> cache)
    : m_productId(std::move(productId)),
      m_config(std::move(config)),
      m_api(std::move(api)),
      m_cache(std::move(cache)) {}

void CsdkChatUserMrg::QueryUidByRoleId(const CsdkChatQueryUidArgs& args,
                                       QueryUidByRoleIdCall callback, std::any extra) {
    QueryUidByRoleIdAndServerId(args.serverId, args, std::move(callback), std::move(extra));
}

// The serverId parameter is the one sent; args.serverId is not read here, so a caller can ask
// about another server with the same args.
void CsdkChatUserMrg::QueryUidByRoleIdAndServerId(const std::string& serverId,
                                                  const CsdkChatQueryUidArgs& args,
                                                  QueryUidByRoleIdCall callback, std::any extra) {
    user::UserIdFindRequest request;
    request.set_serverid(serverId);
    request.set_roleid(args.roleId);
    const std::string& url = m_config->httpPbApi().User_FindUidByRoleId();
    // Has to come before the send, because std::move(request) below gives the contents away.
    CsdkManagerLog::Request(9, "CsdkChatUserMrg.QueryUidByRoleId", request, url);
    m_api->ApiMessageCallAsync<user::UserIdFindResponse, user::UserIdFindRequest>(
        url, std::move(request), std::move(extra), "CsdkChatUserMrg.QueryUidByRoleId",
        [callback = std::move(callback)](CsdkChatCode code, std::string msg,
                                         std::shared_ptr<user::UserIdFindResponse> resp,
                                         std::shared_ptr<user::UserIdFindRequest>, std::any extra) {
            // Logged ahead of the callback check, so a reply leaves a trace even when nobody waits
            // for it.
            CsdkManagerLog::Reply(9, "CsdkChatUserMrg.CsdkChatUidByRoleIdCall", code, msg,
                                  resp.get(), extra);
            if (!callback) return;
            callback(code, msg, code == kOk && resp ? resp->uid() : std::string());
        });
}

// The action and the callback are independent: on success the action runs first, and it runs even
// when the callback is empty. On failure only the callback is told.
void CsdkChatUserMrg::UserProfileFetchByUId(const CsdkChatUserProfileFetchArgByUid& args,
                                            UserProfileCall callback, ProfileAction action) {
    if (args.uid.empty()) {
        if (callback) callback(kFail, "uid IsNullOrEmpty", nullptr, args.Extra);
        return;
    }
    user::UserFindRequest request;
    request.set_uid(args.uid);
    m_api->ApiMessageCallAsync<user::UserFindResponse, user::UserFindRequest>(
        m_config->httpPbApi().User_FindUserById(), std::move(request), args.Extra,
        "CsdkChatUserMrg.UserProfileFetchByUId",
        [callback = std::move(callback), action = std::move(action)](
            CsdkChatCode code, std::string msg, std::shared_ptr<user::UserFindResponse> resp,
            std::shared_ptr<user::UserFindRequest>, std::any extra) {
            if (code != kOk || !resp) {
                // Whatever the service said, a failed fetch reports 2001 with its text.
                if (callback) callback(kFail, msg, nullptr, extra);
                return;
            }
            Profile profile = CsdkProfileMapping::Full(resp->user());
            if (action) action(profile);
            if (callback) callback(kOk, msg, profile, extra);
        });
}

// First asks for the uid that belongs to the role and server, then fetches the profile by that uid
// from inside the first reply. done is copied into both steps because either may be the one that
// ends the chain. Its string has two meanings: the service's text when a step fails, the uid when
// the chain succeeds.
void CsdkChatUserMrg::RoleLookupChain(const std::string& roleId, const std::string& serverId,
                                      ChainDone done) {
    CsdkChatQueryUidArgs args;
    args.serverId = serverId;
    args.roleId = roleId;
    QueryUidByRoleId(args, [self = shared_from_this(), roleId, done](
                               CsdkChatCode code, const std::string& msg, const std::string& uid) {
        // The uid step failed, so the chain ends here and the second request is not sent.
        if (code != kOk) return done(code, msg, nullptr);
        user::UserFindRequest request;
        request.set_uid(uid);
        self->m_api->ApiMessageCallAsync<user::UserFindResponse, user::UserFindRequest>(
            self->m_config->httpPbApi().User_FindUserById(), std::move(request), {},
            "CsdkChatUserMrg.UserProfileFetchByRoleId",
            [self, roleId, uid, done](CsdkChatCode findCode, std::string findMsg,
                                      std::shared_ptr<user::UserFindResponse> resp,
                                      std::shared_ptr<user::UserFindRequest>, std::any) {
                if (findCode != kOk || !resp) return done(findCode, findMsg, nullptr);
                Profile profile = CsdkProfileMapping::Full(resp->user());
                // Stored under the role id the caller asked for, not the one in the reply, so a
                // later lookup with the same id matches the key.
                self->m_cache->SaveRoleMappingByUid(roleId, uid, profile);
                done(kOk, uid, profile);
            });
    });
}

// Common body of UserProfileFetchByRoleId and UserProfileQueryByRoleId. Both ids are checked
// before anything is sent, role id first, so when both are empty the caller hears about the role
// id.
void CsdkChatUserMrg::FetchByRoleId(const CsdkChatUserProfileFetchArg& args,
                                    UserProfileCall callback) {
    if (args.RoleId.empty()) {
        if (callback) callback(kFail, "RoleId IsNullOrEmpty", nullptr, args.Extra);
        return;
    }
    if (args.ServerId.empty()) {
        if (callback) callback(kFail, "ServerId IsNullOrEmpty", nullptr, args.Extra);
        return;
    }
    // The string from the chain is ignored: it would be the uid on success, which must not reach
    // the caller as a message. Success therefore answers with an empty message, and failure with a
    // fixed text, so role id 1001 gives "not found roleId by: 1001". The code itself is passed on
    // unchanged.
    RoleLookupChain(args.RoleId, args.ServerId,
                    [callback = std::move(callback), roleId = args.RoleId, extra = args.Extra](
                        CsdkChatCode code, const std::string&, Profile profile) {
                        if (!callback) return;
                        if (code == kOk) return callback(kOk, std::string(), profile, extra);
                        callback(code, kNotFoundRoleId + roleId, nullptr, extra);
                    });
}

void CsdkChatUserMrg::UserProfileFetchByRoleId(const CsdkChatUserProfileFetchArg& args,
                                               UserProfileCall callback) {
    FetchByRoleId(args, std::move(callback));
}

void CsdkChatUserMrg::UserProfileQueryByRoleId(const CsdkChatUserProfileFetchArg& args,
                                               UserProfileSync callback) {
    FetchByRoleId(args, std::move(callback));
}

// Needs one request where the chain needs two, since the reply already holds the user. The uid for
// the cache entry is therefore read from the reply's base record.
void CsdkChatUserMrg::UserProfileFetchByRoleIdAndServerId(
    const CsdkChatUserProfileFetchArgForCs& args, UserProfileCall callback) {
    if (args.RoleId.empty()) {
        if (callback) callback(kFail, "RoleId IsNullOrEmpty", nullptr, args.Extra);
        return;
    }
    if (args.ServerId.empty()) {
        if (callback) callback(kFail, "ServerId IsNullOrEmpty", nullptr, args.Extra);
        return;
    }
    user::UserFindByRoleIdRequest request;
    request.set_roleid(args.RoleId);
    request.set_serverid(args.ServerId);
    m_api->ApiMessageCallAsync<user::UserFindByRoleIdResponse, user::UserFindByRoleIdRequest>(
        m_config->httpPbApi().User_FindUserByRoleId(), std::move(request), args.Extra,
        "CsdkChatUserMrg.UserProfileFetchByRoleIdAndServerId",
        [self = shared_from_this(), callback = std::move(callback), roleId = args.RoleId](
            CsdkChatCode code, std::string, std::shared_ptr<user::UserFindByRoleIdResponse> resp,
            std::shared_ptr<user::UserFindByRoleIdRequest>, std::any extra) {
            if (code != kOk || !resp) {
                // The service's own text is dropped for the fixed not-found text; its code is
                // kept.
                if (callback) callback(code, kNotFoundRoleId + roleId, nullptr, extra);
                return;
            }
            Profile profile = CsdkProfileMapping::Short(resp->user());
            self->m_cache->SaveRoleMappingByUid(roleId, resp->user().base().uid(), profile);
            if (callback) callback(kOk, std::string(), profile, extra);
        });
}

// Role ids go out as given: duplicates and empty ids are not filtered, and an empty array still
// sends a request.
void CsdkChatUserMrg::UserProfileFetchByRoleId_Batch(
    const CsdkChatUserProfileBatchFetchArg& args, FetchBatchUsersProfileByRoleIdDelegate callback) {
    user::UserFindListByRoleIdRequest request;
    // The asked ids joined by commas, used only in the failure text. For ids 7 and 8 it grows from
    // "7" to "7,8"; the comma is added only once something is there, so none leads.
    std::string asked;
    for (const auto& roleId : args.RoleIdArrays) {
        request.add_roleids(roleId);
        asked += (asked.empty() ? "" : ",") + roleId;
    }
    m_api->ApiMessageCallAsync<user::UserFindListByRoleIdResponse,
                               user::UserFindListByRoleIdRequest>(
        m_config->httpPbApi().User_ListUserByRoleId(), std::move(request), args.Extra,
        "CsdkChatUserMrg.UserProfileFetchByRoleId_Batch",
        [self = shared_from_this(), callback = std::move(callback), asked](
            CsdkChatCode code, std::string,
            std::shared_ptr<user::UserFindListByRoleIdResponse> resp,
            std::shared_ptr<user::UserFindListByRoleIdRequest>, std::any extra) {
            if (code != kOk || !resp) {
                if (callback) callback(code, kNotFoundRoleId + asked, {}, extra);
                return;
            }
            CsdkUserMrgDelegateProxy::ProfileList profiles;
            // Follows the reply, not the request. The sizes are not compared, so a caller should
            // match profiles by their ids and not by position in RoleIdArrays.
            for (const auto& item : resp->list())
                profiles.push_back(CsdkProfileMapping::Full(item));
            self->m_cache->SaveRoleMappingByUid_BatchList(profiles);
            if (callback) callback(kOk, std::string(), profiles, extra);
        });
}

// isUseCache governs both directions: with it the cache is read first and a fetched profile is
// written back; without it the cache is neither read nor written.
void CsdkChatUserMrg::UserProfileByUid(const std::string& uid, OnUserProfileByUid callback,
                                       bool isUseCache) {
    if (uid.empty()) {
        if (callback) callback(kFail, nullptr, "uid is empty");
        return;
    }
    if (isUseCache) {
        // A null result is a miss and falls through to the request.
        if (Profile cached = m_cache->UidMappingUserProfile(uid)) {
            if (callback) callback(kOk, cached, std::string());
            return;
        }
    }
    // Labels the request and also opens the error texts below, which shows which mode failed. Both
    // values are string literals that live as long as the program, so the reply step can keep the
    // bare pointer.
    const char* mark = isUseCache ? "CsdkChatUserMrg.DoQueryUidByUid.UseCache"
                                  : "CsdkChatUserMrg.DoQueryUidByUid.NoUseCache";
    user::UserFindRequest request;
    request.set_uid(uid);
    m_api->ApiMessageCallAsync<user::UserFindResponse, user::UserFindRequest>(
        m_config->httpPbApi().User_FindUserById(), std::move(request), {}, mark,
        [self = shared_from_this(), callback = std::move(callback), isUseCache, mark](
            CsdkChatCode code, std::string msg, std::shared_ptr<user::UserFindResponse> resp,
            std::shared_ptr<user::UserFindRequest>, std::any) {
            // Without a callback the step ends here, before the save, so this call cannot be used
            // just to warm the cache.
            if (!callback) return;
            if (code != kOk) return callback(code, nullptr, msg);
            // A success code without a body is a failure in cache mode, as there is nothing to
            // store. In the other mode an empty reply stands in, so the caller gets a profile
            // built from default values.
            if (!resp) {
                if (isUseCache)
                    return callback(kFail, nullptr, std::string(mark) + " resp is null");
                resp = std::make_shared<user::UserFindResponse>();
            }
            if (!isUseCache) return callback(kOk, CsdkProfileMapping::Short(resp->user()), "");
            const auto& base = resp->user().base();
            // The cache entry links a role id to a uid, so a reply that lacks either one is
            // refused instead of being stored under an empty key.
            if (base.roleid().empty() || base.uid().empty())
                return callback(kFail, nullptr,
                                std::string(mark) + " resp.roleId or resp.uid is null");
            Profile profile = CsdkProfileMapping::Short(resp->user());
            self->m_cache->SaveRoleMappingByUid(base.roleid(), base.uid(), profile);
            callback(kOk, profile, std::string());
        });
}

// Role name, gender and avatar are set from the record whether or not they changed, so callers
// should pass a filled record and not just the field they want to alter.
void CsdkChatUserMrg::UpdateUserProfile(const CsdkChatUserProfile& profile, std::string mark,
                                        UpdateProfileCall callback, std::any extra) {
    user::UserUpdateRequest request;
    request.set_rolename(profile.roleName);
    request.set_gender(profile.gender);
    request.set_avatarurl(profile.avatarUrl);
    // mutable_profile() marks the nested message as present, so the request carries a profile,
    // possibly an empty one, even when the record has none.
    auto* model = request.mutable_profile();
    if (profile.profile)
        for (const auto& [key, value] : profile.profile->extra)
            (*model->mutable_extra())[key] = value;
    const std::string& url = m_config->httpPbApi().User_UpdateUser();
    CsdkManagerLog::Request(17, "CsdkChatUserMrg.UpdateUserProfile", request, url);
    m_api->ApiMessageCallAsync<user::UserUpdateResponse, user::UserUpdateRequest>(
        url, std::move(request), std::move(extra), std::move(mark), std::move(callback));
}

// Differs from OverwriteUserExtra only in the endpoint and message types. The choice between
// merging and replacing is made by the URL, so the two must not be swapped.
void CsdkChatUserMrg::UpdateUserExtra(const CsdkChatProfile* profile, UpdateExtraCall callback,
                                      std::any extra) {
    const std::string& url = m_config->httpPbApi().User_ExtraUpdate();
    LogExtraLine("CsdkChatUserMrg.UpdateUserExtra", profile, url);
    m_api->ApiMessageCallAsync<user::UserProfileExtraUpdateResponse,
                               user::UserProfileExtraUpdateRequest>(
        url, ExtraRequest<user::UserProfileExtraUpdateRequest>(profile), std::move(extra),
        "CsdkChatUserMrg.UpdateUserExtra", std::move(callback));
}

// A null record sends an empty map to the overwrite endpoint, so pass null only when no extras are
// meant to be sent.
void CsdkChatUserMrg::OverwriteUserExtra(const CsdkChatProfile* profile,
                                         OverwriteExtraCall callback, std::any extra) {
    const std::string& url = m_config->httpPbApi().User_ExtraOverWrite();
    LogExtraLine("CsdkChatUserMrg.OverwriteUserExtra", profile, url);
    m_api->ApiMessageCallAsync<user::UserProfileExtraOverwriteResponse,
                               user::UserProfileExtraOverwriteRequest>(
        url, ExtraRequest<user::UserProfileExtraOverwriteRequest>(profile), std::move(extra),
        "CsdkChatUserMrg.OverwriteUserExtra", std::move(callback));
}

}  // namespace vorn::chat
