#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkEventMsgData.h"
#include "chat/foundation/entities/UserConnectStatus.h"
#include "chat/foundation/slots/CsdkRelationshipDp.h"
#include "client/v2/dto/relationship/event/relationship_event.pb.h"
#include "client/v2/dto/relationship/relationship_dto.pb.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/singleton/VLockSingleton.h"

namespace vorn::chat {

// While a role is signed in, hands relationship, presence, user and group events of the bus on
// to the game's callback slots: most pass only with 2000; a friend who deleted the role is
// looked up first, presence is checked against the blocked list, and a dismissed group's
// chat-room conversation is removed. Also fetches, accepts and refuses the pending friend
// applications.
//
// OnStart subscribes once however often it is called; after Dispose nothing is routed.
// Threads: handlers on the raising thread, replies on the HTTP thread; the started flag is
// guarded, everything else is per event. The slots queue every game call to the main thread.
class CsdkRelationshipDataService final
    : public runtime::VLockSingleton<CsdkRelationshipDataService>,
      public std::enable_shared_from_this<CsdkRelationshipDataService> {
public:
    using Profile = std::shared_ptr<CsdkChatUserProfile>;
    using ProfileList = CsdkRelationshipDp::ProfileList;
    using RSFriendAddedEvent = zezedu::client::v2::dto::relationship::event::RSFriendAddedEvent;
    using RSFriendDeletedEvent = zezedu::client::v2::dto::relationship::event::RSFriendDeletedEvent;
    using RSChangedEvent = zezedu::client::v2::dto::relationship::event::RSChangedEvent;
    using ApplyListResponse = zezedu::client::v2::dto::relationship::RSFriendApplyListResponse;

    static constexpr const char* kApplyListFailText = "application list could not be fetched";
    static constexpr const char* kNotSignedInText = "status error, please login";

    void OnStart() override;
    bool IsStarted() const;

    // Answers the new-applications slot once: the list, the fetch's failure, or (-99) while no
    // role is signed in. A reply that arrives after Dispose is dropped.
    void FetchFriendNewList();
    void FriendAcceptAll(CsdkRelationshipDp::AcceptAllAddFriendDelegate callback);
    void FriendRefusedAll(CsdkRelationshipDp::RefusedAllAddFriendDelegate callback);
    void FriendRefused(const std::string& roleId, RelationChangedReason reason,
                       const ProfileList& list);
    void OnAcceptFriendApplyRedPointHandle(const ProfileList&) {}
    // The applicants of an application-list reply, in reply order; none for a failure.
    static ProfileList OnHandleQueryFriendApply(CsdkChatCode code,
                                                const std::shared_ptr<ApplyListResponse>& reply);

    // --- handlers ---------------------------------------------------------------------------
    void OnFriendRefusedOpModel(CsdkChatCode code, const std::string& actToken,
                                const std::string& roleId, const std::string& msg);
    void OnDeleteAddFriendMsgByPushNotify(CsdkChatCode, const std::string&, const std::string&,
                                          const std::string&) {}
    void OnDeleteAddFriendMsgNotify(CsdkChatCode, const std::string&, const std::string&,
                                    const std::string&) {}
    void OnRefreshFriendListNotify(CsdkChatCode code, const std::string& msg,
                                   RelationChangedReason reason, const ProfileList& list);
    void OnAddFriendNotify(CsdkChatCode code, const std::string& msg, const Profile& profile);
    void UserProfileChanged(CsdkChatCode code, const std::string& msg,
                            const std::shared_ptr<CsdkUserProfileChangedEventData>& data);
    void UserStatusChanged(CsdkChatCode code, const std::string& msg,
                           const std::shared_ptr<CsdkUserStatusChangedEventData>& data);
    void RSFriendAdded(CsdkChatCode, const std::string&, const RSFriendAddedEvent&) {}
    void RSFriendAdd(CsdkChatCode code, const std::string& msg,
                     const std::shared_ptr<CsdkEventMsgData>& data);
    void OnRSFriendDeletedEvent(CsdkChatCode code, const std::string& msg,
                                const RSFriendDeletedEvent& event);
    void OnRSChangedEvent(CsdkChatCode, const std::string&, const RSChangedEvent&) {}
    void OnUserControlChanged(CsdkChatCode code, const std::string& msg,
                              const std::shared_ptr<CsdkEventUserControlStatus>& data);
    void OnGroupDismissedEvent(CsdkChatCode code, const std::string& msg,
                               const std::shared_ptr<CsdkGroupDismissedEventData>& data);
    void OnUserCustomEvent(CsdkChatCode code, const std::string& msg,
                           const std::shared_ptr<UserCustomEventData>& data);
    void OnUserConnectedEvent(CsdkChatCode code, const std::string& msg,
                              const std::shared_ptr<CsdkUserConnectStatusData>& data,
                              const UserConnectStatus& status);
    void OnUserDisConnectedEvent(CsdkChatCode code, const std::string& msg,
                                 const std::shared_ptr<CsdkUserConnectStatusData>& data,
                                 const UserConnectStatus& status);
    void OnGroupProfileChanged(CsdkChatCode code, const std::string& msg,
                               const std::shared_ptr<CsdkGroupProfileChangedData>& data);

protected:
    void OnSingletonDestroy() override;

private:
    friend class runtime::VLockSingleton<CsdkRelationshipDataService>;
    CsdkRelationshipDataService() = default;

    void Subscribe();
    void Unsubscribe();
    void OnUserPresence(CsdkChatCode code, const std::string& msg,
                        const std::shared_ptr<CsdkUserConnectStatusData>& data,
                        UserConnectStatus status);
    // The accept-all and refuse-all road; refuse is the second flavour.
    void ApplyAll(bool accept, CsdkRelationshipDp::AcceptAllAddFriendDelegate callback);

    mutable vorn::Mutex m_mutex;
    bool m_started GUARDED_BY(m_mutex) = false;
};

}  // namespace vorn::chat
