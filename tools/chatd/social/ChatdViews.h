#pragma once

#include <string_view>

#include "client/v2/dto/group/model/group_model.pb.h"
#include "client/v2/dto/message/model/message_model.pb.h"
#include "client/v2/dto/relationship/relationship_dto.pb.h"
#include "client/v2/dto/user/user_dto.pb.h"
#include "tools/chatd/social/ChatdGroups.h"
#include "tools/chatd/social/ChatdMessages.h"
#include "tools/chatd/state/ChatdState.h"

namespace vorn::chatd {

class ChatdRelations;

// How the service shows its records to one viewer: a user's base and profile with the
// relationship and online state as that viewer sees them, groups, and messages.
class ChatdViews {
public:
    ChatdViews(const ChatdState& state, const ChatdRelations& relations)
        : state_(state), relations_(relations) {}

    static void FillBase(const ChatdUser& user,
                         zezedu::client::v2::dto::user::model::UserBase& base);
    static void FillProfile(const ChatdUser& user,
                            zezedu::client::v2::dto::user::model::UserProfile& profile);

    void FillRelationship(std::string_view viewerUid, const ChatdUser& user,
                          zezedu::client::v2::dto::relationship::model::UserRSData& rs) const;
    void FillStatus(const ChatdUser& user,
                    zezedu::client::v2::dto::user::model::UserStatus& status) const;
    bool IsOnline(const ChatdUser& user) const;

    zezedu::client::v2::dto::user::UserComplexResponse Complex(std::string_view viewerUid,
                                                               const ChatdUser& user) const;
    zezedu::client::v2::dto::relationship::RSUserComplexResponse RsComplex(
        std::string_view viewerUid, const ChatdUser& user) const;

    static zezedu::client::v2::dto::group::model::Group Group(const ChatdGroup& group);
    // A message as the viewer sees it: its session is the viewer's mark of the conversation.
    zezedu::client::v2::dto::message::model::Message Message(const ChatdMessage& message,
                                                             const ChatdSessionRef& ref,
                                                             std::string_view viewerUid) const;

private:
    const ChatdState& state_;
    const ChatdRelations& relations_;
};

}  // namespace vorn::chatd
