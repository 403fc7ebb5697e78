/*
 * Matches answers of profile, status, asset and uid queries to the callbacks that asked for them.
 * For the private slots, Bind stores a callback and returns a ticket; the query carries the ticket
 * along, and the matching Notify passes it to the slot with the code, message and result. The
 * role-to-uid slot is public instead and is used directly, without such a pair. Some callback
 * types are only declared here and have no slot in this class. The slots are static, so their
 * content is shared by the whole process and lasts until it is replaced, released or cleaned.
 */
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatUserAsset.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkResultSlot.h"

namespace vorn::chat {

// Callbacks of profile and uid queries.
class CsdkUserMrgDelegateProxy {
public:
    using Profile = std::shared_ptr<CsdkChatUserProfile>;
    using ProfileList = std::vector<Profile>;

    using QueryUidByRoleId = Delegate<CsdkChatCode, std::string, std::string>;
    using UserProfileCall = Delegate<CsdkChatCode, std::string, Profile, std::any>;
    using UserProfileSync = UserProfileCall;
    using FetchBatchUsersProfileByUidListCall = Delegate<CsdkChatCode, std::string, ProfileList>;
    using FetchBatchUsersProfileByRoleIdDelegate =
        Delegate<CsdkChatCode, std::string, ProfileList, std::any>;
    using FetchUserStatusByRoleIdDelegate =
        Delegate<CsdkChatCode, std::string, std::shared_ptr<CsdkChatOnlineStatus>>;
    using FetchUserAssetListDelegate =
        Delegate<CsdkChatCode, std::string, std::vector<std::shared_ptr<CsdkChatUserAsset>>>;
    using FetchUserProfileByRoleIdDelegate = Delegate<CsdkChatCode, std::string, Profile>;
    using MyProfileUpdate = Delegate<CsdkChatCode, std::string, Profile>;
    using MyExtraUpdateCallback = Delegate<CsdkChatCode, std::string>;
    using MyExtraOverWriteCallback = Delegate<CsdkChatCode, std::string>;

    using ProfileSlot = CsdkResultSlot<CsdkChatCode, std::string, Profile>;
    using ProfileListSlot = CsdkResultSlot<CsdkChatCode, std::string, ProfileList>;
    using StatusSlot =
        CsdkResultSlot<CsdkChatCode, std::string, std::shared_ptr<CsdkChatOnlineStatus>>;
    using AssetSlot =
        CsdkResultSlot<CsdkChatCode, std::string, std::vector<std::shared_ptr<CsdkChatUserAsset>>>;

    // The user manager's role-to-uid callback, assigned before each query and kept after
    // the answer. The manager takes the query's own ticket (Capture) when the query starts
    // and answers through it (Invoke), so overlapping queries each reach their own callback
    // and game code runs on the main thread.
    static inline CsdkResultSlot<CsdkChatCode, std::string, std::string> ONQueryUidByRoleId{
        CsdkResultSlot<CsdkChatCode, std::string, std::string>::AfterFiring::Keep};

    // The ticket stands for this one update and must travel with it to NotifyMyProfileUpdate; the
    // slot is not told in any other way which request is being answered.
    static ProfileSlot::Ticket BindMyProfileUpdate(MyProfileUpdate callback) {
        return _onMyProfileUpdate.Bind(std::move(callback));
    }
    // The profile is passed as a shared pointer, so the callback sees the caller's own object. Do
    // not change it after this call, since the callback may not have run yet.
    static void NotifyMyProfileUpdate(const ProfileSlot::Ticket& request, CsdkChatCode code,
                                      std::string msg, Profile userProfile) {
        _onMyProfileUpdate.Fire(request, code, std::move(msg), std::move(userProfile));
    }

    static ProfileListSlot::Ticket BindFetchBatchUsersProfileByUidList(
        FetchBatchUsersProfileByUidListCall callback) {
        return _onFetchBatchUsersProfiles.Bind(std::move(callback));
    }
    // The vector is taken by value and moved onward, so the caller's list can be reused, but its
    // elements still point to the same profile objects.
    static void NotifyFetchBatchUsersProfileByUidList(const ProfileListSlot::Ticket& request,
                                                      CsdkChatCode code, std::string msg,
                                                      ProfileList list) {
        _onFetchBatchUsersProfiles.Fire(request, code, std::move(msg), std::move(list));
    }

    // Profile slots share one ticket type. A ticket from here also fits NotifyMyProfileUpdate as
    // far as the compiler can tell, so keep each one with its own kind of query.
    static ProfileSlot::Ticket BindUserProfileByRoleId(FetchUserProfileByRoleIdDelegate callback) {
        return _onFetchUserProfileByRoleId.Bind(std::move(callback));
    }
    // A failed lookup is answered through this method too: the code tells the outcome, and the
    // profile pointer is passed on without a check, so a null reaches the callback as null.
    static void NotifyUserProfileByRoleId(const ProfileSlot::Ticket& request, CsdkChatCode code,
                                          std::string msg, Profile userProfile) {
        _onFetchUserProfileByRoleId.Fire(request, code, std::move(msg), std::move(userProfile));
    }

    static StatusSlot::Ticket BindUserStatusByRoleId(FetchUserStatusByRoleIdDelegate callback) {
        return _onFetchUserStatusByRoleId.Bind(std::move(callback));
    }
    // The status pointer goes on unchecked, so a callback should look at the code before it reads
    // the status.
    static void NotifyUserStatusByRoleId(const StatusSlot::Ticket& request, CsdkChatCode code,
                                         std::string msg,
                                         std::shared_ptr<CsdkChatOnlineStatus> status) {
        _onFetchUserStatusByRoleId.Fire(request, code, std::move(msg), std::move(status));
    }

    static AssetSlot::Ticket BindUserAssetList(FetchUserAssetListDelegate callback) {
        return _onFetchUserAssetList.Bind(std::move(callback));
    }
    // An empty asset list is delivered like any other; nothing here turns it into an error or
    // holds it back.
    static void NotifyUserAssetList(const AssetSlot::Ticket& request, CsdkChatCode code,
                                    std::string msg,
                                    std::vector<std::shared_ptr<CsdkChatUserAsset>> userAssets) {
        _onFetchUserAssetList.Fire(request, code, std::move(msg), std::move(userAssets));
    }

    // Empties every slot of the holder.
    static void CleanDelegate() {
        // This slot is set to keep its callback after an answer, so answering alone does not let
        // go of what the callback captured; cleaning does.
        ONQueryUidByRoleId.Clean();
        _onMyProfileUpdate.Clean();
        _onFetchBatchUsersProfiles.Clean();
        _onFetchUserProfileByRoleId.Clean();
        _onFetchUserStatusByRoleId.Clean();
        _onFetchUserAssetList.Clean();
    }

private:
    // A new slot also needs a line in CleanDelegate, which lists the slots by hand.
    static inline ProfileSlot _onMyProfileUpdate;
    static inline ProfileListSlot _onFetchBatchUsersProfiles;
    static inline ProfileSlot _onFetchUserProfileByRoleId;
    static inline StatusSlot _onFetchUserStatusByRoleId;
    static inline AssetSlot _onFetchUserAssetList;
};

}  // namespace vorn::chat
