#pragma once

#include <memory>
#include <string>

#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkChatUserProfileFetchArg.h"
#include "chat/foundation/slots/CsdkUserMrgDelegateProxy.h"

namespace vorn::chat {

class CsdkChat;
class CsdkUserHolder;

// User profiles for the game: fetches (after the login gate), the own profile and its extras.
// Refusals answer at once on the caller's thread; the user manager answers the rest.
class CsdkUserProfile {
public:
    using ExtraCallback = std::function<void(CsdkChatCode, std::string)>;

    CsdkUserProfile(CsdkChat* chat, std::shared_ptr<CsdkUserHolder> holder)
        : _csdkChat(chat), _userHolder(std::move(holder)) {}

    void ProfileFetch(const CsdkChatUserProfileFetchArg& arg,
                      CsdkUserMrgDelegateProxy::UserProfileCall userProfile);
    void ProfileFetchByUid(const CsdkChatUserProfileFetchArgByUid& arg,
                           CsdkUserMrgDelegateProxy::UserProfileCall userProfile);
    void FetchBatchUsersProfileByRoleIdList(
        const CsdkChatUserProfileBatchFetchArg& args,
        CsdkUserMrgDelegateProxy::FetchBatchUsersProfileByRoleIdDelegate call);
    void UpdateMyProfile(std::shared_ptr<CsdkChatUserProfile> selfProfile,
                         CsdkUserMrgDelegateProxy::MyProfileUpdate myProfileUpdate);
    void UpdateMyExtra(const CsdkChatProfile* profile, ExtraCallback callback);
    void OverwriteMyExtra(const CsdkChatProfile* profile, ExtraCallback callback);
    // Not carried out: each answers once, on the main thread, with CODE_ERROR and
    // "<operation> api not support now".
    void FetchUserStatusByUid(const std::string& uid,
                              CsdkUserMrgDelegateProxy::FetchUserStatusByRoleIdDelegate call);
    void FetchUserAssetListByUid(const std::string& uid,
                                 CsdkUserMrgDelegateProxy::FetchUserAssetListDelegate call);
    void ProfileFetchByServerId(const CsdkChatUserProfileFetchArgForCs& arg,
                                CsdkUserMrgDelegateProxy::UserProfileCall userProfile);

private:
    bool Refused(const std::any& extra,
                 const CsdkUserMrgDelegateProxy::UserProfileCall& call) const;

    CsdkChat* const _csdkChat;
    const std::shared_ptr<CsdkUserHolder> _userHolder;
};

}  // namespace vorn::chat
