/*
 * Checks the game's profile requests and hands on those that pass: fetches go to the user manager
 * of the connection service, changes to the own profile and its extras go to the user holder. A
 * fetch needs both an open login gate and an existing manager, while a write is judged by its
 * arguments alone. A request that fails its check ends here with CODE_FAIL, and an empty callback
 * just means that nobody hears of it. The last two operations reach neither the manager nor the
 * holder and are answered through CsdkModuleAnswer.
 */
#include "chat/sdk/modules/CsdkUserProfile.h"

#include "chat/connection/managers/CsdkChatUserMrg.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/sdk/facade/CsdkChat.h"
#include "chat/sdk/holder/CsdkUserHolder.h"
#include "chat/sdk/modules/CsdkModuleAnswer.h"

namespace vorn::chat {
namespace {

constexpr const char* kPleaseLogin = "status error, please login";
constexpr const char* kNotInit = "not use Init before ApiReq";

// Looks the manager up on every call instead of keeping it, so a request works with the managers
// the service holds at that moment. Null means that the service has no managers, or that they hold
// no user manager.
std::shared_ptr<CsdkChatUserMrg> UserMrg() {
    auto managers = CsdkChatConnService::Instance()->Managers();
    return managers ? managers->csdkChatUserMrg : nullptr;
}

}  // namespace

// True means the request is finished and the caller must return without touching the manager. That
// holds for an empty callback too. The request's extra goes back with the refusal, so the game can
// tell which request was refused.
bool CsdkUserProfile::Refused(const std::any& extra,
                              const CsdkUserMrgDelegateProxy::UserProfileCall& call) const {
    // CheckUserStatus returns true to refuse, hence the negation.
    if (!_csdkChat->CheckUserStatus(true, false) && UserMrg()) return false;
    // The text depends on the manager, not on the gate. With a manager present the gate must have
    // refused, so the answer is kPleaseLogin; without one it is kNotInit, whatever the gate said.
    if (call) call(CsdkChatCode::CODE_FAIL, UserMrg() ? kPleaseLogin : kNotInit, nullptr, extra);
    return true;
}

void CsdkUserProfile::ProfileFetch(const CsdkChatUserProfileFetchArg& arg,
                                   CsdkUserMrgDelegateProxy::UserProfileCall userProfile) {
    LogHelper::LogTrack([] {
        return "++++++ [Csdk UserProfile].ProfileFetch CsdkChatUserProfileFetchArg arg = ,"
               "CsdkUserMrgDelegateProxy.UserProfileCall userProfile = ";
    });
    if (Refused(arg.Extra, userProfile)) return;
    UserMrg()->UserProfileFetchByRoleId(arg, std::move(userProfile));
}

void CsdkUserProfile::ProfileFetchByUid(const CsdkChatUserProfileFetchArgByUid& arg,
                                        CsdkUserMrgDelegateProxy::UserProfileCall userProfile) {
    LogHelper::LogTrack([] {
        return "[10]++++++ [Csdk UserProfile].ProfileFetchByUid CsdkChatUserProfileFetchArgByUid "
               "arg = ,CsdkUserMrgDelegateProxy.UserProfileCall userProfile = ";
    });
    if (Refused(arg.Extra, userProfile)) return;
    UserMrg()->UserProfileFetchByUId(arg, std::move(userProfile));
}

void CsdkUserProfile::ProfileFetchByServerId(
    const CsdkChatUserProfileFetchArgForCs& arg,
    CsdkUserMrgDelegateProxy::UserProfileCall userProfile) {
    LogHelper::LogTrack([] {
        return "++++++ [Csdk UserProfile].ProfileFetch CsdkChatUserProfileFetchArgForCs arg = ,"
               "CsdkUserMrgDelegateProxy.UserProfileCall userProfile = ";
    });
    if (Refused(arg.Extra, userProfile)) return;
    UserMrg()->UserProfileFetchByRoleIdAndServerId(arg, std::move(userProfile));
}

void CsdkUserProfile::FetchBatchUsersProfileByRoleIdList(
    const CsdkChatUserProfileBatchFetchArg& args,
    CsdkUserMrgDelegateProxy::FetchBatchUsersProfileByRoleIdDelegate call) {
    LogHelper::LogTrack(
        [] { return "++++++ [Csdk UserProfile].FetchBatchUsersProfileByRoleIdList"; });
    // The same test as in Refused, written out because this callback takes a list: a refusal
    // passes an empty list where the single fetches pass a null profile.
    if (_csdkChat->CheckUserStatus(true, false) || !UserMrg()) {
        if (call)
            call(CsdkChatCode::CODE_FAIL, UserMrg() ? kPleaseLogin : kNotInit, {}, args.Extra);
        return;
    }
    UserMrg()->UserProfileFetchByRoleId_Batch(args, std::move(call));
}

void CsdkUserProfile::UpdateMyProfile(std::shared_ptr<CsdkChatUserProfile> selfProfile,
                                      CsdkUserMrgDelegateProxy::MyProfileUpdate myProfileUpdate) {
    // The log text reads both arguments, so it has to come before they are moved away below.
    LogHelper::LogTrack([&] {
        return "++++++ [Csdk UserProfile].UpdateMyProfile: CsdkChatUserProfile = " +
               (selfProfile ? selfProfile->ToString() : std::string()) +
               ",MyProfileUpdate is null = " + (myProfileUpdate ? "False" : "True");
    });
    // The order matters: the null test comes first because the next one reads the uid. Only the
    // first problem is reported, so a profile with an empty uid answers "selfProfile.uid is null
    // or empty" even if the holder is missing as well.
    const char* problem = !selfProfile               ? "selfProfile is null"
                          : selfProfile->uid.empty() ? "selfProfile.uid is null or empty"
                          : !_userHolder             ? "userHolder is null please check sdk"
                                                     : nullptr;
    if (problem) {
        LogHelper::LogTrack([problem] {
            return std::string(
                       "------ [Csdk UserProfile].UpdateMyProfile: code = "
                       "CsdkChatCode.CODE_FAIL,msg is ") +
                   problem + ",userprofile is null ";
        });
        if (myProfileUpdate) myProfileUpdate(CsdkChatCode::CODE_FAIL, problem, nullptr);
        return;
    }
    // The callback is bound only after the checks have passed, so a refused update leaves no
    // binding behind. From here on the holder gets the ticket in place of the callback.
    auto ticket = CsdkUserMrgDelegateProxy::BindMyProfileUpdate(std::move(myProfileUpdate));
    _userHolder->UpdateMyProfile(std::move(selfProfile), std::move(ticket));
}

namespace {

// The shared check of both extra writes; true when the callback was answered.
bool ExtraRefused(const char* label, const CsdkChatProfile* profile,
                  const CsdkUserProfile::ExtraCallback& callback) {
    // A null profile and an empty extra get different texts. An empty extra is refused, so
    // OverwriteMyExtra cannot be used to clear the extras.
    const char* problem = !profile                 ? "userprofile or userprofile.extra is null"
                          : profile->extra.empty() ? "profile.extra count is 0"
                                                   : nullptr;
    if (!problem) return false;
    LogHelper::LogTrack([&] {
        return std::string("------ ") + label +
               ": code = CsdkChatCode.CODE_FAIL,msg is selfProfile is null," +
               (profile ? "profile.extra count is 0 " : "userprofile or profile.extra is null ");
    });
    if (callback) callback(CsdkChatCode::CODE_FAIL, problem);
    return true;
}

}  // namespace

void CsdkUserProfile::UpdateMyExtra(const CsdkChatProfile* profile, ExtraCallback callback) {
    if (ExtraRefused("[Csdk UpdateMyExtra].UpdateMyExtra", profile, callback)) return;
    // Only the extra part of the profile is passed on; its other fields have no effect here or in
    // OverwriteMyExtra.
    _userHolder->UpdateMyExtra(profile->extra, std::move(callback));
}

void CsdkUserProfile::OverwriteMyExtra(const CsdkChatProfile* profile, ExtraCallback callback) {
    if (ExtraRefused("[Csdk OverwriteMyExtra].OverwriteMyExtra", profile, callback)) return;
    _userHolder->OverWriteMyExtra(profile->extra, std::move(callback));
}

void CsdkUserProfile::FetchUserStatusByUid(
    const std::string&, CsdkUserMrgDelegateProxy::FetchUserStatusByRoleIdDelegate call) {
    // The uid is left unnamed because it plays no part in the answer. The last argument supplies
    // the empty result in the type the callback expects, here a null status and in the asset call
    // below an empty list.
    CsdkModuleAnswer::Unsupported("FetchUserStatusByUid", call,
                                  std::shared_ptr<CsdkChatOnlineStatus>());
}

void CsdkUserProfile::FetchUserAssetListByUid(
    const std::string&, CsdkUserMrgDelegateProxy::FetchUserAssetListDelegate call) {
    CsdkModuleAnswer::Unsupported("FetchUserAssetListByUid", call,
                                  std::vector<std::shared_ptr<CsdkChatUserAsset>>());
}

}  // namespace vorn::chat
