/*
 * Builds the routes for friends, friend applications, blocks, user search and online status. Each
 * handler takes a decoded request, and most use the caller's login to ask the relations or the
 * state, then fill a protobuf reply. Single changes turn their outcome into the whole answer,
 * while batch paths answer success and put a code on each item. The searches collect all matching
 * users first and cut the page afterwards. The handlers keep plain pointers into the ChatdSocial
 * they were built from, so it must outlive the routes.
 */
#include "tools/chatd/social/ChatdRelationRoutes.h"

#include <algorithm>

#include "client/v2/dto/relationship/relationship_dto.pb.h"
#include "client/v2/dto/search/search.pb.h"
#include "client/v3beta/dto/relationship/relationship_dto.pb.h"
#include "client/v3beta/dto/user/user_dto.pb.h"
#include "tools/chatd/social/ChatdSocial.h"

namespace vorn::chatd {
namespace {

namespace rs = zezedu::client::v2::dto::relationship;
namespace search = zezedu::client::v2::dto::search;
namespace v3rs = zezedu::client::v3beta::dto::relationship;
namespace v3user = zezedu::client::v3beta::dto::user;

// Used when a request leaves the page size at zero or sends a negative one.
constexpr int kDefaultPageSize = 10;

// The reply is sent only on success; a refusal carries the outcome's code and text instead.
// Callers pass an empty reply, since these operations have nothing more to tell.
ChatdReply Answer(const ChatdOutcome& outcome, const google::protobuf::Message& reply) {
    return outcome.ok() ? ChatdReply::Ok(reply) : ChatdSocial::Refused(outcome);
}

// Works for any reply whose list items have actToken, code and msg, which lets agree and disagree
// share it. Items keep the order of the results, and a refused token gets its own code without
// failing the others.
template <class Reply>
Reply Answered(const std::vector<ChatdTokenResult>& results) {
    Reply reply;
    for (const auto& result : results) {
        auto* item = reply.add_list();
        item->set_acttoken(result.actToken);
        item->set_code(result.outcome.code);
        item->set_msg(result.outcome.msg);
    }
    return reply;
}

// Compares bytes, so upper and lower case differ. An empty part is found in every text.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Tests one search condition against one field of a user. With an empty value, CompareContains
// accepts everyone and CompareNotContains no one, because an empty part is always found.
bool Holds(search::CompareOperation operation, const std::string& actual,
           const std::string& value) {
    switch (operation) {
        case search::CompareEqual:
            return actual == value;
        case search::CompareNotEqual:
            return actual != value;
        case search::CompareContains:
            return Contains(actual, value);
        case search::CompareNotContains:
            return !Contains(actual, value);
        default:
            // An operation other than these four puts no limit on the result.
            return true;
    }
}

// One page of users, page numbers from 0.
template <class T>
std::vector<T> Page(const std::vector<T>& all, const zezedu::client::v2::dto::PageRequest& page) {
    // Page size 0 becomes 10, so page 2 starts at index 20; with 23 users it holds the last three.
    // A negative page number counts as page 0, and a page past the end comes back empty. The size
    // has no upper limit here.
    const size_t size = page.pagesize() > 0 ? page.pagesize() : kDefaultPageSize;
    const size_t first = static_cast<size_t>(std::max(0, page.pageno())) * size;
    std::vector<T> part;
    for (size_t i = first; i < all.size() && i < first + size; ++i) part.push_back(all[i]);
    return part;
}

// The other users of the caller's product, in uid order.
std::vector<ChatdUser> Others(ChatdSocial& social, const ChatdLogin& login) {
    std::vector<ChatdUser> users;
    for (auto& u : social.state().Users())
        if (u.uid != login.uid && u.productId == login.productId) users.push_back(std::move(u));
    return users;
}

}  // namespace

// The lambdas copy these pointers, not the objects behind them, so each request sees the current
// relations and users. A new path is added as another entry of the returned list, wrapped in V2 or
// V3 with its request and reply types.
std::vector<ChatdRoute> ChatdRelationRoutes::All(ChatdSocial& social) {
    ChatdSocial* s = &social;
    ChatdRelations* relations = &social.relations();
    return {
        ChatdSocial::V2<rs::RSFriendApplyAddRequest, rs::RSFriendApplyAddResponse>(
            "/rs/friend/apply",
            [relations](const rs::RSFriendApplyAddRequest& request, const ChatdLogin& login) {
                // The plain Answer is the helper above, which turns an outcome into a reply. It is
                // not the Answer method of the relations, which settles applications.
                return Answer(relations->Apply(login.uid, request.distuid()),
                              rs::RSFriendApplyAddResponse());
            }),
        ChatdSocial::V2<rs::RSFriendApplyListRequest, rs::RSFriendApplyListResponse>(
            "/rs/friend/apply/list",
            [s](const rs::RSFriendApplyListRequest&, const ChatdLogin& login) {
                rs::RSFriendApplyListResponse reply;
                for (const auto& application : s->relations().ApplicationsTo(login.uid)) {
                    auto from = s->state().FindUser(application.fromUid);
                    // An application whose sender can't be found is left out. The check comes
                    // before add_list, so no half-filled item stays in the reply.
                    if (!from) continue;
                    auto* item = reply.add_list();
                    // The apply id is the part of the token before its first dash: "42-ab" gives
                    // "42". A token without a dash is used whole, since substr then takes
                    // everything.
                    item->set_applyid(
                        application.actToken.substr(0, application.actToken.find('-')));
                    item->set_createtime(application.createTime);
                    // The uid is the user who was asked and applyUid the one who asked; the
                    // profile below belongs to the latter.
                    item->set_uid(application.toUid);
                    item->set_applyuid(application.fromUid);
                    item->set_productid(from->productId);
                    item->set_acttoken(application.actToken);
                    // The enum's number goes to the client as it is, so renumbering its values
                    // would change what clients read.
                    item->set_status(static_cast<int32_t>(application.status));
                    auto* applicant = item->mutable_applyuser();
                    ChatdViews::FillBase(*from, *applicant->mutable_base());
                    ChatdViews::FillProfile(*from, *applicant->mutable_profile());
                    applicant->set_isonline(s->views().IsOnline(*from) ? 1 : 0);
                    // The caller comes first in the question, so the flag tells of the caller's
                    // block on the applicant, not the reverse.
                    applicant->set_blocked(s->relations().BlockedSince(login.uid, from->uid) ? 1
                                                                                             : 0);
                }
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V2<rs::RSFriendApplyAgreeRequest, rs::RSFriendApplyAgreeResponse>(
            "/rs/friend/apply/agree",
            [relations](const rs::RSFriendApplyAgreeRequest& request, const ChatdLogin& login) {
                // The request's repeated field is copied because the relations take a plain
                // vector. The final argument, true, agrees to the applications; the disagree path
                // differs only in passing false and in its reply type.
                std::vector<std::string> tokens(request.acttoken().begin(),
                                                request.acttoken().end());
                // The request as a whole succeeds even when tokens are refused, so a client has to
                // read the code of each item.
                return ChatdReply::Ok(Answered<rs::RSFriendApplyAgreeResponse>(
                    relations->Answer(login.uid, tokens, true)));
            }),
        ChatdSocial::V2<rs::RSFriendApplyDisagreeRequest, rs::RSFriendApplyDisagreeResponse>(
            "/rs/friend/apply/disagree",
            [relations](const rs::RSFriendApplyDisagreeRequest& request, const ChatdLogin& login) {
                std::vector<std::string> tokens(request.acttoken().begin(),
                                                request.acttoken().end());
                return ChatdReply::Ok(Answered<rs::RSFriendApplyDisagreeResponse>(
                    relations->Answer(login.uid, tokens, false)));
            }),
        ChatdSocial::V2<rs::RSFriendDeleteRequest, rs::RSFriendDeleteResponse>(
            "/rs/friend/delete",
            [relations](const rs::RSFriendDeleteRequest& request, const ChatdLogin& login) {
                return Answer(relations->DeleteFriend(login.uid, request.distuid()),
                              rs::RSFriendDeleteResponse());
            }),
        ChatdSocial::V2<rs::RSFriendListRequest, rs::RSFriendListResponse>(
            "/rs/friend/list",
            [s](const rs::RSFriendListRequest& request, const ChatdLogin& login) {
                rs::RSFriendListResponse reply;
                for (const auto& [uid, side] : s->relations().FriendsOf(login.uid)) {
                    // Unless the request asks for blocked friends too, those the caller has
                    // blocked are skipped. They are still friends in the relations, so this
                    // narrows only the answer.
                    if (!request.containsblocked() && s->relations().BlockedSince(login.uid, uid))
                        continue;
                    // The item is added only once the user is found, so a friend without a user
                    // record leaves no empty entry.
                    if (auto found = s->state().FindUser(uid))
                        *reply.add_list() = s->views().RsComplex(login.uid, *found);
                }
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V2<rs::RSBlockedAddRequest, rs::RSBlockedAddResponse>(
            "/rs/blocked/add",
            [relations](const rs::RSBlockedAddRequest& request, const ChatdLogin& login) {
                return Answer(relations->Block(login.uid, request.distuid()),
                              rs::RSBlockedAddResponse());
            }),
        ChatdSocial::V2<rs::RSBlockedDeleteRequest, rs::RSBlockedDeleteResponse>(
            "/rs/blocked/delete",
            [relations](const rs::RSBlockedDeleteRequest& request, const ChatdLogin& login) {
                return Answer(relations->Unblock(login.uid, request.distuid()),
                              rs::RSBlockedDeleteResponse());
            }),
        ChatdSocial::V2<rs::RSBlockedListRequest, rs::RSBlockedListResponse>(
            "/rs/blocked/list",
            [s](const rs::RSBlockedListRequest&, const ChatdLogin& login) {
                rs::RSBlockedListResponse reply;
                // Only the uid is needed here; the time of the block is not copied by this loop.
                // Users that can't be found are skipped as in the friend list.
                for (const auto& [uid, since] : s->relations().BlockedBy(login.uid))
                    if (auto found = s->state().FindUser(uid))
                        *reply.add_list() = s->views().RsComplex(login.uid, *found);
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V2<rs::RSRefreshRequest, rs::RSRefreshResponse>(
            "/rs/refresh",
            [](const rs::RSRefreshRequest&, const ChatdLogin&) {
                // Changes nothing and reads nothing; the client just gets an empty success.
                return ChatdReply::Ok(rs::RSRefreshResponse());
            }),
        ChatdSocial::V2<search::SearchUserRequest, search::SearchUserResponse>(
            "/search/user/list",
            [s](const search::SearchUserRequest& request, const ChatdLogin& login) {
                std::vector<ChatdUser> hits;
                // The filters add up: a user must pass each one that is set. An empty text or
                // gender 0 leaves that filter out, so a request with none set lists all other
                // users of the product.
                for (auto& u : Others(*s, login)) {
                    if (!request.roleid().empty() && u.roleId != request.roleid()) continue;
                    if (!request.rolename().empty() && !Contains(u.roleName, request.rolename()))
                        continue;
                    if (request.gender() != 0 && u.gender != request.gender()) continue;
                    // Keywords need to match only one of the two, the role name or the role id,
                    // while the roleId filter above wants the exact id.
                    if (!request.keywords().empty() && !Contains(u.roleName, request.keywords()) &&
                        !Contains(u.roleId, request.keywords()))
                        continue;
                    // Others returns its list by value, so the users can be moved out of it
                    // without touching the state.
                    hits.push_back(std::move(u));
                }
                search::SearchUserResponse reply;
                // Paging comes after filtering, so page numbers count matches and not users.
                // Cutting the page first could give short or empty pages while later matches
                // exist.
                for (const auto& u : Page(hits, request.page())) {
                    auto* item = reply.add_list();
                    ChatdViews::FillBase(u, *item->mutable_base());
                    ChatdViews::FillProfile(u, *item->mutable_profile());
                    s->views().FillRelationship(login.uid, u, *item->mutable_relationship());
                    item->set_isonline(s->views().IsOnline(u) ? 1 : 0);
                }
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V2<search::SearchUserByConditionRequest,
                        search::SearchUserByConditionResponse>(
            "/search/user/list/bycondition",
            [s](const search::SearchUserByConditionRequest& request, const ChatdLogin& login) {
                // All conditions are checked before any user is read, and one unknown field
                // refuses the whole search. The test below depends on this: it takes any field
                // other than "roleId" to be "roleName".
                for (const auto& condition : request.conditions())
                    if (condition.field() != "roleId" && condition.field() != "roleName")
                        return ChatdReply::Fail(ChatdCodes::kParamsInvalid,
                                                "unknown search field " + condition.field());
                std::vector<ChatdUser> hits;
                for (auto& u : Others(*s, login)) {
                    // Every condition must hold. With roleName containing "an" and roleId not
                    // equal to "7", role "Ivan" with id "8" passes and the same name with id "7"
                    // does not. Without conditions all_of is true, so everyone is a hit.
                    const bool all = std::all_of(
                        request.conditions().begin(), request.conditions().end(),
                        [&](const search::Condition& c) {
                            return Holds(c.operation(),
                                         c.field() == "roleId" ? u.roleId : u.roleName, c.value());
                        });
                    if (all) hits.push_back(std::move(u));
                }
                search::SearchUserByConditionResponse reply;
                for (const auto& u : Page(hits, request.page())) {
                    auto* item = reply.add_list();
                    ChatdViews::FillBase(u, *item->mutable_base());
                    ChatdViews::FillProfile(u, *item->mutable_profile());
                }
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V3<v3rs::FriendBatchDeleteRequest, v3rs::FriendBatchDeleteResponse>(
            "/rs/friend/batch/delete",
            [s](const v3rs::FriendBatchDeleteRequest& request, const ChatdLogin& login) {
                v3rs::FriendBatchDeleteResponse reply;
                // Each key gets one item in request order, with the key copied back so the client
                // can match them up. An unknown user marks only its own item, and the loop goes on
                // with the next key.
                for (const auto& key : request.userkey()) {
                    auto* item = reply.add_list();
                    *item->mutable_userkey() = key;
                    // The newer generation names users by server and role, while the relations
                    // work with uids, so the key is resolved first.
                    auto found = s->state().FindUserByRole(key.serverid(), key.roleid());
                    const ChatdOutcome outcome =
                        found ? s->relations().DeleteFriend(login.uid, found->uid)
                              : ChatdOutcome::Fail(ChatdCodes::kNotFound, "user not found");
                    item->set_code(outcome.code);
                    item->set_message(outcome.msg);
                }
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V3<v3rs::FriendUpdateRequest, v3rs::FriendUpdateResponse>(
            "/rs/friend/update",
            [s](const v3rs::FriendUpdateRequest& request, const ChatdLogin& login) {
                auto found = s->state().FindUserByRole(request.userkey().serverid(),
                                                       request.userkey().roleid());
                // With a single user in the request, an unknown one refuses the whole request
                // instead of marking an item.
                if (!found) return ChatdReply::Fail(ChatdCodes::kNotFound, "user not found");
                // The protobuf map is copied into a std::map, the type handed on to UpdateFriend.
                std::map<std::string, std::string> extra(request.extra().begin(),
                                                         request.extra().end());
                return Answer(s->relations().UpdateFriend(login.uid, found->uid, extra),
                              v3rs::FriendUpdateResponse());
            }),
        ChatdSocial::V3<v3user::ListUserStatusRequest, v3user::ListUserStatusResponse>(
            "/user/status/list",
            [s](const v3user::ListUserStatusRequest& request, const ChatdLogin&) {
                v3user::ListUserStatusResponse reply;
                for (const auto& key : request.users()) {
                    auto* item = reply.add_list();
                    *item->mutable_userkey() = key;
                    auto found = s->state().FindUserByRole(key.serverid(), key.roleid());
                    // A user that can't be found still has an item with its key and a code, but
                    // the status stays unset. Clients should look at the code before the status.
                    if (!found) {
                        item->set_code(ChatdCodes::kNotFound);
                        item->set_message("user not found");
                        continue;
                    }
                    // The same number that ChatdOutcome uses for success, written out because no
                    // outcome is at hand here.
                    item->set_code(2000);
                    item->set_message("success");
                    item->mutable_status()->set_isonline(s->views().IsOnline(*found));
                    item->mutable_status()->set_lastonlinetime(found->createTime);
                    item->mutable_status()->mutable_extra()->insert(found->extra.begin(),
                                                                    found->extra.end());
                }
                return ChatdReply::Ok(reply);
            }),
    };
}

}  // namespace vorn::chatd
