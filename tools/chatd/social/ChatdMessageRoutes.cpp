/*
 * Serves the message and conversation paths by first turning the caller's way of naming a
 * conversation into a ChatdSessionRef or a refusal, then running the work on that ref through
 * With. A send names a type and target, the new, history and session delete paths a session mark,
 * and the v3 paths other than translate a session key. All three ways share the checks in
 * SingleSession and GroupSession. The session list instead walks the stored sessions and filters
 * them with Takes, and translate needs no conversation.
 */
#include "tools/chatd/social/ChatdMessageRoutes.h"

#include <algorithm>
#include <variant>

#include "client/v2/dto/message/message_dto.pb.h"
#include "client/v3beta/dto/message/message_dto.pb.h"
#include "client/v3beta/dto/message/session_dto.pb.h"
#include "tools/chatd/social/ChatdSocial.h"

namespace vorn::chatd {
namespace {

namespace v2msg = zezedu::client::v2::dto::message;
namespace v3msg = zezedu::client::v3beta::dto::message;

constexpr int kDefaultPage = 20;

// A session the caller may read or write, or why not.
using Resolved = std::variant<ChatdSessionRef, ChatdOutcome>;

// Takes the group already looked up, since callers find it by group id, custom id or both. The ref
// is built from groupId in each case, so a conversation named by custom id is the same one as when
// named by group id.
Resolved GroupSession(ChatdSocial& social, const std::optional<ChatdGroup>& group,
                      const ChatdLogin& login) {
    if (!group) return ChatdOutcome::Fail(ChatdCodes::kNotFound, "group not found");
    if (!group->HasMember(login.uid))
        return ChatdOutcome::Fail(ChatdCodes::kNotJoinGroup, "not a member of the group");
    (void)social;
    return ChatdSessionRef::Group(group->groupId);
}

// An empty uid, the caller's own uid and an unknown uid all get the same answer, so no ref is made
// for a conversation with oneself.
Resolved SingleSession(ChatdSocial& social, const std::string& peerUid, const ChatdLogin& login) {
    if (peerUid.empty() || peerUid == login.uid || !social.state().FindUser(peerUid))
        return ChatdOutcome::Fail(ChatdCodes::kNotFound, "user not found");
    return ChatdSessionRef::Single(login.uid, peerUid);
}

// The caller's mark: type digit, ":" and the target.
Resolved ByMark(ChatdSocial& social, const std::string& mark, const ChatdLogin& login) {
    // Three characters are the least a mark can have: "1:" has no target and is refused, while
    // "1:g00000000001" splits into type '1' and target "g00000000001". The size test comes first,
    // so mark[1] exists when it is read.
    if (mark.size() < 3 || mark[1] != ':')
        return ChatdOutcome::Fail(ChatdCodes::kParamsInvalid, "sessionId is not a session mark");
    const std::string target = mark.substr(2);
    switch (mark[0]) {
        case '0':
            return SingleSession(social, target, login);
        case '1':
            return GroupSession(social, social.groups().Find(target), login);
        case '3':
            return ChatdSessionRef::Channel(target);
        default:
            return ChatdOutcome::Fail(ChatdCodes::kParamsInvalid, "unknown session type");
    }
}

Resolved ByKey(ChatdSocial& social, const v3msg::model::SessionKey& key, const ChatdLogin& login) {
    switch (key.sessiontype()) {
        case v3msg::model::Person: {
            // People are named by server and role here, not by uid, and an empty server means the
            // caller's own. SingleSession then checks the uid found, so a key that leads back to
            // the caller is refused too.
            const std::string& server = key.serverid().empty() ? login.serverId : key.serverid();
            auto peer = social.state().FindUserByRole(server, key.targetid());
            if (!peer) return ChatdOutcome::Fail(ChatdCodes::kNotFound, "user not found");
            return SingleSession(social, peer->uid, login);
        }
        case v3msg::model::Group:
            // Several groups may share a custom id. FindByCustomId prefers one the caller is in,
            // so the membership check refuses only a caller who is in none of them.
            return GroupSession(social, social.groups().FindByCustomId(key.targetid(), login.uid),
                                login);
        case v3msg::model::CustomChannel: {
            std::string id = key.targetid();
            if (id.rfind("3:", 0) == 0) id = id.substr(2);  // a session mark names it too
            return ChatdSessionRef::Channel(id);
        }
        default:
            return ChatdOutcome::Fail(ChatdCodes::kParamsInvalid, "unknown session type");
    }
}

// Who sees a conversation in their list.
bool Takes(ChatdSocial& social, const ChatdSession& session, const std::string& uid) {
    // Group membership is checked as it is now, so a user who quits stops seeing the conversation.
    // Other types go by the session's writers, so a channel shows up only for users counted among
    // them.
    switch (session.ref.type) {
        case 0:
            return session.ref.uidA == uid || session.ref.uidB == uid;
        case 1: {
            auto group = social.groups().Find(session.ref.target);
            return group && group->HasMember(uid);
        }
        default:
            return session.writers.count(uid) > 0;
    }
}

// The title depends on who looks: in a single conversation it is the role name of the other user.
// A user or group that is not found gives an empty title.
std::string TitleOf(ChatdSocial& social, const ChatdSessionRef& ref, const std::string& uid) {
    if (ref.type == 0) {
        auto peer = social.state().FindUser(ref.uidA == uid ? ref.uidB : ref.uidA);
        return peer ? peer->roleName : std::string();
    }
    if (ref.type == 1) {
        auto group = social.groups().Find(ref.target);
        return group ? group->title : std::string();
    }
    return ref.target;
}

// Runs the handler for a resolved session, or answers the refusal.
template <class F>
ChatdReply With(const Resolved& resolved, F&& handler) {
    // The handler runs before With returns, which is why the callers' lambdas may capture the
    // request and login by reference.
    if (const auto* refused = std::get_if<ChatdOutcome>(&resolved))
        return ChatdSocial::Refused(*refused);
    return handler(std::get<ChatdSessionRef>(resolved));
}

ChatdReply Answer(const ChatdOutcome& outcome, const google::protobuf::Message& reply) {
    return outcome.ok() ? ChatdReply::Ok(reply) : ChatdSocial::Refused(outcome);
}

}  // namespace

std::vector<ChatdRoute> ChatdMessageRoutes::All(ChatdSocial& social) {
    ChatdSocial* s = &social;
    return {
        ChatdSocial::V2<v2msg::MessageSendRequest, v2msg::MessageSendResponse>(
            "/message/send",
            [s](const v2msg::MessageSendRequest& request, const ChatdLogin& login) {
                if (request.msgtype().empty())
                    return ChatdReply::Fail(ChatdCodes::kParamsInvalid, "msgType is empty");
                // Starts out holding a default ChatdSessionRef, the first type of the variant.
                // Each case below, the default included, must assign it, or With would run the
                // send on that blank ref.
                Resolved resolved;
                switch (request.sessiontype()) {
                    case 0:
                        resolved = SingleSession(*s, request.targetid(), login);
                        // The block is looked up only once the peer is known to be valid, so an
                        // earlier refusal is not overwritten. The peer comes first in the call and
                        // the sender second, as it is the receiver's block that stops a message.
                        if (std::holds_alternative<ChatdSessionRef>(resolved) &&
                            s->relations().BlockedSince(request.targetid(), login.uid))
                            resolved =
                                ChatdOutcome::Fail(ChatdCodes::kBlocked, "the user blocked you");
                        break;
                    case 1: {
                        // The target may be a group id or a custom id. The group id is tried first
                        // and wins if a text happens to match both.
                        auto group = s->groups().Find(request.targetid());
                        if (!group)
                            group = s->groups().FindByCustomId(request.targetid(), login.uid);
                        resolved = GroupSession(*s, group, login);
                        break;
                    }
                    case 3:
                        resolved = ChatdSessionRef::Channel(request.targetid());
                        break;
                    default:
                        resolved =
                            ChatdOutcome::Fail(ChatdCodes::kParamsInvalid, "unknown session type");
                }
                return With(resolved, [&](const ChatdSessionRef& ref) {
                    ChatdMessage message;
                    message.clientMsgId = request.clientmsgid();
                    message.fromUid = login.uid;
                    message.sessionType = request.sessiontype();
                    // targetId stays as the caller wrote it, which for a group may be the custom
                    // id, while ref holds the group id.
                    message.targetId = request.targetid();
                    message.msgType = request.msgtype();
                    message.content = request.content();
                    message.payload.insert(request.payload().begin(), request.payload().end());
                    message.sdkExtra.insert(request.sdkextra().begin(), request.sdkextra().end());
                    s->messages().Append(ref, std::move(message));
                    return ChatdReply::Ok(v2msg::MessageSendResponse());
                });
            }),
        ChatdSocial::V2<v2msg::MessageNewRequest, v2msg::MessageNewResponse>(
            "/message/new",
            [s](const v2msg::MessageNewRequest& request, const ChatdLogin& login) {
                return With(
                    ByMark(*s, request.sessionid(), login), [&](const ChatdSessionRef& ref) {
                        v2msg::MessageNewResponse reply;
                        auto session = s->messages().Find(ref);
                        // A conversation without a stored session is not an error: the reply is an
                        // empty list.
                        if (!session) return ChatdReply::Ok(reply);
                        auto visible = session->VisibleTo(login.uid);
                        // Zero or a negative size means the default. The test comes before the
                        // conversion to size_t, where a negative number would become huge.
                        const size_t size = request.size() > 0 ? request.size() : kDefaultPage;
                        const size_t take = std::min(size, visible.size());
                        // visible runs from oldest to newest, so it is read from the back. With 25
                        // messages and no size, take is 20: the reply holds indexes 24 down to 5
                        // and more is 1.
                        for (size_t i = 0; i < take; ++i)
                            *reply.add_list() =
                                s->views().Message(visible[visible.size() - 1 - i], ref, login.uid);
                        reply.set_more(visible.size() > take ? 1 : 0);
                        return ChatdReply::Ok(reply);
                    });
            }),
        ChatdSocial::V2<v2msg::MessageHistoryRequest, v2msg::MessageHistoryResponse>(
            "/message/history",
            [s](const v2msg::MessageHistoryRequest& request, const ChatdLogin& login) {
                return With(
                    ByMark(*s, request.sessionid(), login), [&](const ChatdSessionRef& ref) {
                        v2msg::MessageHistoryResponse reply;
                        auto session = s->messages().Find(ref);
                        if (!session) return ChatdReply::Ok(reply);
                        auto visible = session->VisibleTo(login.uid);
                        const size_t size = request.size() > 0 ? request.size() : kDefaultPage;
                        // The page next to the cursor, newest first; no cursor: the newest page.
                        int64_t cursor = INT64_MAX;
                        // The cursor must be a message the caller can see. An id that is not in
                        // visible is refused rather than treated as no cursor.
                        if (!request.lastmsgid().empty()) {
                            auto it = std::find_if(
                                visible.begin(), visible.end(),
                                [&](const auto& m) { return m.msgId == request.lastmsgid(); });
                            if (it == visible.end())
                                return ChatdReply::Fail(ChatdCodes::kNotFound,
                                                        "lastMsgId not found");
                            cursor = it->sequence;
                        }
                        std::vector<ChatdMessage> page;
                        // Going towards newer messages, the scan starts from the oldest so that
                        // the page touches the cursor, and is then reversed to newest first. With
                        // sequences 1 to 10, cursor 4 and size 3 it collects 5, 6, 7 and returns
                        // 7, 6, 5.
                        if (request.direction() == v2msg::Newest) {
                            for (const auto& m : visible)
                                if (m.sequence > cursor && page.size() < size) page.push_back(m);
                            std::reverse(page.begin(), page.end());
                        } else {
                            // Going back, the scan from the end already yields newest first:
                            // cursor 4 and size 3 give 3, 2, 1. Without a cursor the INT64_MAX
                            // limit lets the newest messages through.
                            for (auto it = visible.rbegin(); it != visible.rend(); ++it)
                                if (it->sequence < cursor && page.size() < size)
                                    page.push_back(*it);
                        }
                        for (const auto& m : page)
                            *reply.add_list() = s->views().Message(m, ref, login.uid);
                        return ChatdReply::Ok(reply);
                    });
            }),
        ChatdSocial::V2<v2msg::UserSessionListRequest, v2msg::UserSessionListResponse>(
            "/message/session/list",
            [s](const v2msg::UserSessionListRequest& request, const ChatdLogin& login) {
                v2msg::UserSessionListResponse reply;
                // Both the sort and the update time read messages.back(), so each session returned
                // here must hold at least one message.
                auto sessions = s->messages().Sessions();
                // Newest last message first; message ids grow with every message taken.
                std::sort(sessions.begin(), sessions.end(), [](const auto& a, const auto& b) {
                    return a.messages.back().msgId > b.messages.back().msgId;
                });
                for (const auto& session : sessions) {
                    // -1 asks for all types; 0 is the single conversation type, so it cannot stand
                    // for no filter.
                    if (request.sessiontype() != -1 && request.sessiontype() != session.ref.type)
                        continue;
                    if (!Takes(*s, session, login.uid)) continue;
                    auto* item = reply.add_list();
                    item->set_sessionid(session.ref.MarkFor(login.uid));
                    // The last message comes from what the caller can see and is left unset when
                    // nothing is visible. The session is still listed, and its update time comes
                    // from the newest stored message, visible or not.
                    auto visible = session.VisibleTo(login.uid);
                    if (!visible.empty())
                        *item->mutable_last() =
                            s->views().Message(visible.back(), session.ref, login.uid);
                    item->set_title(TitleOf(*s, session.ref, login.uid));
                    // A conversation the caller deleted stays in the list and is told apart by
                    // this status.
                    item->set_status(session.deletedBy.count(login.uid)
                                         ? v2msg::model::UserSession::Deleted
                                         : v2msg::model::UserSession::Normal);
                    item->set_sessiontype(session.ref.type);
                    item->set_updatetime(session.messages.back().time);
                    // Pins are kept per user as a status and a time. Without an entry for this
                    // caller the sort field stays unset.
                    if (auto pin = session.pins.find(login.uid); pin != session.pins.end()) {
                        item->mutable_sort()->set_status(
                            static_cast<v2msg::model::UserSessionSort::Status>(pin->second.first));
                        item->mutable_sort()->set_time(pin->second.second);
                    }
                }
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V2<v2msg::UserSessionDeleteRequest, v2msg::UserSessionDeleteResponse>(
            "/message/session/delete",
            [s](const v2msg::UserSessionDeleteRequest& request, const ChatdLogin& login) {
                return With(ByMark(*s, request.sessionid(), login),
                            [&](const ChatdSessionRef& ref) {
                                return Answer(s->messages().DeleteSession(ref, login.uid),
                                              v2msg::UserSessionDeleteResponse());
                            });
            }),
        ChatdSocial::V3<v3msg::MessageTranslateRequest, v3msg::MessageTranslateResponse>(
            "/message/translate",
            [s](const v3msg::MessageTranslateRequest& request, const ChatdLogin&) {
                // Missing input gets a different code from a text that has no translation, so it
                // is checked before the lookup.
                if (request.content().empty() || request.targetlanguage().empty())
                    return ChatdReply::Fail(ChatdCodes::kParamsInvalid,
                                            "content and targetLanguage are needed");
                auto translation =
                    s->content().Translate(request.content(), request.targetlanguage());
                if (!translation) return ChatdReply::Fail(ChatdCodes::kNotFound, "no translation");
                v3msg::MessageTranslateResponse reply;
                reply.set_content(translation->content);
                reply.set_sourcelanguage(translation->sourceLanguage);
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V3<v3msg::MessageDeleteRequest, v3msg::MessageDeleteResponse>(
            "/message/delete",
            [s](const v3msg::MessageDeleteRequest& request, const ChatdLogin& login) {
                return With(ByKey(*s, request.sessionkey(), login),
                            [&](const ChatdSessionRef& ref) {
                                std::vector<std::string> ids(request.msgids().begin(),
                                                             request.msgids().end());
                                return Answer(s->messages().Hide(ref, login.uid, ids),
                                              v3msg::MessageDeleteResponse());
                            });
            }),
        ChatdSocial::V3<v3msg::MessageCleanupRequest, v3msg::MessageCleanupResponse>(
            "/message/cleanup",
            [s](const v3msg::MessageCleanupRequest& request, const ChatdLogin& login) {
                return With(ByKey(*s, request.sessionkey(), login),
                            [&](const ChatdSessionRef& ref) {
                                return Answer(s->messages().Cleanup(ref, login.uid),
                                              v3msg::MessageCleanupResponse());
                            });
            }),
        ChatdSocial::V3<v3msg::MessageRevokeRequest, v3msg::MessageRevokeResponse>(
            "/message/revoke",
            [s](const v3msg::MessageRevokeRequest& request, const ChatdLogin& login) {
                return With(ByKey(*s, request.sessionkey(), login),
                            [&](const ChatdSessionRef& ref) {
                                // Revoke gets the caller's uid along with the message id, and its
                                // outcome decides between the empty reply and a refusal.
                                return Answer(s->messages().Revoke(ref, login.uid, request.msgid()),
                                              v3msg::MessageRevokeResponse());
                            });
            }),
        ChatdSocial::V3<v3msg::SessionSortRequest, v3msg::SessionSortResponse>(
            "/message/session/sort",
            [s](const v3msg::SessionSortRequest& request, const ChatdLogin& login) {
                return With(ByKey(*s, request.sessionkey(), login),
                            [&](const ChatdSessionRef& ref) {
                                v3msg::SessionSortResponse reply;
                                // Pin gives back a time, not an outcome, so once the key resolves
                                // this path has no refusal of its own.
                                reply.set_time(s->messages().Pin(ref, login.uid, request.status()));
                                return ChatdReply::Ok(reply);
                            });
            }),
    };
}

}  // namespace vorn::chatd
