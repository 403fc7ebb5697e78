/*
 * Registers a callback with the message store that builds one package per member and hands it to
 * the realtime server. The callback holds both objects by reference, so they must stay alive as
 * long as it can be called. Members are looked up at the time of the push, so a group's message
 * follows its current membership.
 */
#include "tools/chatd/social/ChatdMessagePush.h"

#include <set>
#include <string>

#include "client/v2/dto/message/model/message_model.pb.h"
#include "tools/chatd/realtime/ChatdRealtimeServer.h"
#include "tools/chatd/social/ChatdSocial.h"

namespace vorn::chatd {
namespace {

constexpr int32_t kMessagePushOp = 1005;

// A set gives each uid one push at most. A group or channel session that cannot be found yields no
// members, so nothing is sent.
std::set<std::string> MembersOf(ChatdSocial& social, const ChatdSessionRef& ref) {
    switch (ref.type) {
        case 0:
            return {ref.uidA, ref.uidB};
        case 1: {
            auto group = social.groups().Find(ref.target);
            if (!group) return {};
            return {group->members.begin(), group->members.end()};
        }
        default: {
            auto session = social.messages().Find(ref);
            return session ? session->writers : std::set<std::string>{};
        }
    }
}

}  // namespace

void ChatdMessagePush::Install(ChatdSocial& social, ChatdRealtimeServer& realtime) {
    social.messages().SetOnAppended(
        [&social, &realtime](const ChatdSessionRef& ref, const ChatdMessage& message) {
            for (const auto& uid : MembersOf(social, ref)) {
                zezedu::client::v2::dto::message::model::MessagePackage package;
                // The mark differs per user: in a single conversation between a and b, a gets
                // "0:b" and b gets "0:a".
                const std::string mark = ref.MarkFor(uid);
                package.set_sessionid(mark);
                auto* pushed = package.add_list();
                *pushed = social.views().Message(message, ref, uid);
                // A single conversation's target, as its member sees it, is the other user.
                if (ref.type == 0) pushed->set_targetid(mark.substr(2));
                realtime.Push(uid, kMessagePushOp, package);
            }
        });
}

}  // namespace vorn::chatd
