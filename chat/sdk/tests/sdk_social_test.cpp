// Friends, blocks, the text check and conversations as the game drives them through the SDK,
// against the development chat service: the signed-in role's data services start with its
// login (pending applications and blocked users arrive by themselves) and stop at its logout;
// the other players' roles act on the service directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chat/data/antispam/CsdkAntispamDataService.h"
#include "chat/data/convert/CsdkMsgStructUtil.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "chat/foundation/slots/CsdkMsgObserverDp.h"
#include "chat/foundation/slots/CsdkRelationshipDp.h"
#include "chat/sdk/modules/CsdkCallBack.h"
#include "chat/sdk/modules/CsdkMsgObserve.h"
#include "chat/sdk/modules/CsdkMsgSend.h"
#include "chat/sdk/modules/CsdkRecentConversation.h"
#include "chat/sdk/modules/CsdkRelationship.h"
#include "chat/sdk/modules/CsdkSecurity.h"
#include "chat/sdk/tests/SdkFixture.h"
#include "tools/chatd/social/ChatdMessages.h"

using namespace vorn;
using namespace vorn::chat;
using namespace vorn::chat::testing;

namespace {

using Code = CsdkChatCode;
using ProfileList = CsdkRelationshipDp::ProfileList;
using Items = std::vector<std::shared_ptr<CsdkChatAcceptAllFriendApplyItem>>;

struct Listed {
    Code code = Code::CODE_FAIL;
    std::string text;
    std::set<std::string> uids;
};

template <class List>
Listed ListOf(Code code, const std::string& text, const List& list) {
    Listed listed{code, text, {}};
    for (const auto& p : list)
        if (p) listed.uids.insert(p->uid);
    return listed;
}

std::set<std::string> Uids(std::initializer_list<const chatd::ChatdUser*> users) {
    std::set<std::string> uids;
    for (const auto* u : users) uids.insert(u->uid);
    return uids;
}

struct SdkSocialTest : SdkFixture {
    std::shared_ptr<CsdkRelationship> Relationship() { return CsdkCompatV2::Relationship(); }

    // The relationship module's answers that come through a (code, text) callback.
    template <class Call>
    CodeText Answer(Call call) {
        auto answers = std::make_shared<Answers<CodeText>>();
        call([answers](const Code& c, const std::string& t) { answers->Add({c, t}); });
        EXPECT_TRUE(Pump([&] { return answers->Count() > 0; }));
        EXPECT_TRUE(answers->AllOn(mainThread));
        return answers->Count() ? answers->Last() : CodeText{};
    }

    Listed ApplyAll(bool accept) {
        auto answers = std::make_shared<Answers<Listed>>();
        auto cb = CsdkRelationshipDp::AcceptAllAddFriendDelegate(
            [answers](const Code& c, const std::string& t, const Items& items) {
                Listed listed{c, t, {}};
                for (const auto& item : items) listed.uids.insert(item->actToken);
                answers->Add(listed);
            });
        if (accept)
            Relationship()->FriendAcceptAll(cb);
        else
            Relationship()->FriendRefusedAll(cb);
        EXPECT_TRUE(Pump([&] { return answers->Count() > 0; }));
        engine.RunFrames(2);
        EXPECT_EQ(answers->Count(), 1u);
        return answers->Count() ? answers->Last() : Listed{};
    }

    Listed Friends() {
        auto answers = std::make_shared<Answers<Listed>>();
        Relationship()->FriendsFetch(
            CsdkChatFriendArgs(0, 50),
            CsdkRelationshipDp::LoadMyFriendsDelegate(
                [answers](const Code& c, const std::string& t, const auto& list) {
                    answers->Add(ListOf(c, t, list));
                }));
        EXPECT_TRUE(Pump([&] { return answers->Count() > 0; }));
        return answers->Count() ? answers->Last() : Listed{};
    }

    Listed Blocked() {
        auto answers = std::make_shared<Answers<Listed>>();
        Relationship()->FriendFetchBlock(
            CsdkChatFriendArgs(0, 50),
            CsdkRelationshipDp::FetchBlockFriendsDelegate(
                [answers](const Code& c, const std::string& t, const ProfileList& list) {
                    answers->Add(ListOf(c, t, list));
                }));
        EXPECT_TRUE(Pump([&] { return answers->Count() > 0; }));
        return answers->Count() ? answers->Last() : Listed{};
    }

    std::set<std::string> PendingTokens(const chatd::ChatdUser& to) {
        std::set<std::string> tokens;
        for (const auto& a : chatd->social().relations().ApplicationsTo(to.uid))
            tokens.insert(a.actToken);
        return tokens;
    }

    // The kept new-applications slot bound to a fresh list, which outlives the test's locals
    // (a reply may still be queued when the test ends).
    std::shared_ptr<Answers<Listed>> PendingWatcher() {
        auto pending = std::make_shared<Answers<Listed>>();
        Relationship()->FriendFetchLocalNew(CsdkRelationshipDp::QueryLocalNewFriendDelegate(
            [pending](const Code& c, const std::string& t, const ProfileList& list) {
                pending->Add(ListOf(c, t, list));
            }));
        return pending;
    }

    static bool Shielded(const chatd::ChatdUser& user) {
        return CsdkAntispamDataService::Instance()->ShieldCheckByUid(user.uid);
    }
};

TEST_F(SdkSocialTest, FriendApplicationsAreFetchedAtSignInAndAcceptedOrRefusedOneByOneOrAll) {
    const auto me = Role("r1");
    const auto c1 = Role("c1"), c2 = Role("c2"), c3 = Role("c3"), c4 = Role("c4");
    for (const auto* from : {&c1, &c2, &c3, &c4})
        ASSERT_TRUE(chatd->social().relations().Apply(from->uid, me.uid).ok());
    ASSERT_EQ(Init().code, Code::CODE_SUCCEED);

    // The game binds its new-applications callback before signing in: the service refuses
    // that fetch, and the kept slot then hears the list the login fetches.
    auto pending = PendingWatcher();
    ASSERT_TRUE(Pump([&] { return pending->Count() == 1; }));
    EXPECT_EQ(pending->Last().code, Code::CODE_NONE_ACCESS);
    auto refreshed = std::make_shared<Answers<Listed>>();
    const CsdkRelationshipDp::FriendRefreshDelegate onRefresh(
        [refreshed](const Code& c, const std::string& t, const RelationChangedReason& reason,
                    const ProfileList& list) {
            auto listed = ListOf(c, t, list);
            listed.text += "/" + std::to_string(static_cast<int>(reason));
            refreshed->Add(listed);
        });
    Relationship()->FriendRefreshHandlerAdd(onRefresh);

    ASSERT_EQ(SignUp("r1").code, Code::CODE_SUCCEED);
    ASSERT_TRUE(Pump([&] { return pending->Count() == 2; }));
    EXPECT_EQ(pending->Last().code, Code::CODE_SUCCEED);
    EXPECT_EQ(pending->Last().uids, Uids({&c1, &c2, &c3, &c4}));
    EXPECT_TRUE(pending->AllOn(mainThread));

    // Our own application to another player.
    const auto c7 = Role("c7");
    EXPECT_EQ(Answer([&](auto cb) {
                  CsdkBaseArgs to("c7", "s1");
                  Relationship()->FriendAdd(&to, cb);
              }).code,
              Code::CODE_SUCCEED);
    ASSERT_EQ(chatd->social().relations().ApplicationsTo(c7.uid).size(), 1u);
    EXPECT_EQ(chatd->social().relations().ApplicationsTo(c7.uid)[0].fromUid, me.uid);

    // Accepting one reloads the pending list into the kept slot.
    std::string c1Token;
    for (const auto& a : chatd->social().relations().ApplicationsTo(me.uid))
        if (a.fromUid == c1.uid) c1Token = a.actToken;
    CsdkChatAcceptFriendArgs accept;
    accept.actToken = c1Token;
    EXPECT_EQ(Answer([&](auto cb) { Relationship()->FriendAccept(&accept, cb); }).code,
              Code::CODE_SUCCEED);
    ASSERT_TRUE(Pump([&] { return pending->Count() == 3; }));
    EXPECT_EQ(pending->Last().uids, Uids({&c2, &c3, &c4}));

    // Refuse all: the three remaining, each answered, and the refresh watchers told first.
    const auto threeTokens = PendingTokens(me);
    const auto refused = ApplyAll(false);
    EXPECT_EQ(refused.code, Code::CODE_SUCCEED);
    EXPECT_EQ(refused.text, "Refused All Success");
    EXPECT_EQ(refused.uids, threeTokens);
    EXPECT_TRUE(PendingTokens(me).empty());
    ASSERT_TRUE(Pump([&] { return refreshed->Count() > 0; }));
    EXPECT_EQ(refreshed->Last().uids, Uids({&c2, &c3, &c4}));
    EXPECT_EQ(refreshed->Last().text,
              "Refresh Friend List/" +
                  std::to_string(static_cast<int>(RelationChangedReason::RefusedFriend)));

    // Accept all of two new ones, then the friend list as the service now has it.
    const auto c5 = Role("c5"), c6 = Role("c6");
    ASSERT_TRUE(chatd->social().relations().Apply(c5.uid, me.uid).ok());
    ASSERT_TRUE(chatd->social().relations().Apply(c6.uid, me.uid).ok());
    const auto twoTokens = PendingTokens(me);
    const auto accepted = ApplyAll(true);
    EXPECT_EQ(accepted.code, Code::CODE_SUCCEED);
    EXPECT_EQ(accepted.text, "Accept All Success");
    EXPECT_EQ(accepted.uids, twoTokens);
    const auto friends = Friends();
    EXPECT_EQ(friends.code, Code::CODE_SUCCEED);
    EXPECT_EQ(friends.uids, Uids({&c1, &c5, &c6}));
    EXPECT_EQ(chatd->social().relations().FriendsOf(me.uid).size(), 3u);

    // With nothing pending, accept all still answers once.
    EXPECT_EQ(ApplyAll(true).uids, std::set<std::string>{});
    Relationship()->FriendRefreshHandlerRemove(onRefresh);
}

TEST_F(SdkSocialTest, BlockedUsersLoadAtSignInFollowBlockAndUnblockAndStopAtSignOut) {
    const auto me = Role("r1");
    const auto b1 = Role("b1"), b2 = Role("b2");
    ASSERT_TRUE(chatd->social().relations().Block(me.uid, b1.uid).ok());
    ASSERT_EQ(Init().code, Code::CODE_SUCCEED);
    ASSERT_EQ(SignUp("r1").code, Code::CODE_SUCCEED);
    // Loaded by the login itself.
    ASSERT_TRUE(Pump([&] { return Shielded(b1); }));
    EXPECT_FALSE(Shielded(b2));

    CsdkBaseArgs second("b2", "s1"), first("b1", "s1");
    EXPECT_EQ(Answer([&](auto cb) { Relationship()->FriendBlock(&second, cb); }).code,
              Code::CODE_SUCCEED);
    EXPECT_TRUE(Shielded(b2));
    EXPECT_TRUE(chatd->social().relations().BlockedSince(me.uid, b2.uid).has_value());
    EXPECT_EQ(Blocked().uids, Uids({&b1, &b2}));

    EXPECT_EQ(Answer([&](auto cb) { Relationship()->FriendUnBlock(&first, cb); }).code,
              Code::CODE_SUCCEED);
    EXPECT_FALSE(Shielded(b1));
    EXPECT_TRUE(Shielded(b2));
    EXPECT_FALSE(chatd->social().relations().BlockedSince(me.uid, b1.uid).has_value());
    EXPECT_EQ(Blocked().uids, Uids({&b2}));

    // Signed out: the blocked-sender filter and the relationship router are gone from the bus,
    // and a fetch of the pending applications is refused by the service, once.
    ASSERT_EQ(SignOut().code, Code::CODE_SUCCEED);
    auto bus = VCEventCenter::Instance();
    EXPECT_FALSE(bus->CheckHandle(VCEventKeys::NOTIFY_BLOCK_FRIEND_UID_UPDATE));
    EXPECT_FALSE(bus->CheckHandle(VCEventKeys::REFRESH_FRIEND_NOTIFY));
    EXPECT_FALSE(bus->CheckHandle(VCEventKeys::VTE_RSFriendAdd));
    auto pending = PendingWatcher();
    ASSERT_TRUE(Pump([&] { return pending->Count() > 0; }));
    engine.RunFrames(3);
    EXPECT_EQ(pending->Count(), 1u);
    EXPECT_EQ(pending->Last().code, Code::CODE_NONE_ACCESS);
    // A new sign-in starts them again, with the service's list.
    ASSERT_EQ(SignUp("r1").code, Code::CODE_SUCCEED);
    ASSERT_TRUE(Pump([&] { return Shielded(b2); }));
    EXPECT_FALSE(Shielded(b1));
    EXPECT_TRUE(bus->CheckHandle(VCEventKeys::REFRESH_FRIEND_NOTIFY));
}

TEST_F(SdkSocialTest, TheTextCheckNamesTheDirtyWordsAndReportsWhenAsked) {
    chatd->social().content().AddDirtyWord("swearword");
    ASSERT_EQ(Init().code, Code::CODE_SUCCEED);
    ASSERT_EQ(SignUp("r1").code, Code::CODE_SUCCEED);
    struct Case {
        std::string text;
        bool report;
        bool passed;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"good game, well played", false, true, {}},
        {"you swearword", false, false, {"swearword"}},
        {"swearword again", true, false, {"swearword"}},
    };
    for (const auto& c : cases) {
        struct Checked {
            Code code;
            bool passed;
            std::string content;
            std::vector<std::string> words;
        };
        Answers<Checked> answers;
        CsdkTextSecurityArgs args;
        args._content = c.text;
        args._report = c.report;
        CsdkCompatV2::Security()->CheckTextSecurity(
            args, CsdkSecurityDp::CsdkTextSecurityCallback(
                      [&](const Code& code, const bool& passed, const std::string& content,
                          const std::vector<std::string>& words) {
                          answers.Add({code, passed, content, words});
                      }));
        ASSERT_TRUE(Pump([&] { return answers.Count() > 0; })) << c.text;
        EXPECT_EQ(answers.Last().code, Code::CODE_SUCCEED) << c.text;
        EXPECT_EQ(answers.Last().passed, c.passed) << c.text;
        EXPECT_EQ(answers.Last().content, c.text);
        EXPECT_EQ(answers.Last().words, c.words) << c.text;
    }
    const auto reports = chatd->social().content().TextReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, "swearword again");
}

TEST_F(SdkSocialTest, ConversationsAndUnreadCountsBetweenTwoRoles) {
    const auto me = Role("r1");
    const auto other = Role("ra");
    const std::string withOther = "0:" + other.uid, withMe = "0:" + me.uid;
    // The other role writing while it is not signed in on this device.
    auto write = [&](const std::string& content) {
        chatd::ChatdMessage message;
        message.clientMsgId = other.uid + "-" + content;
        message.fromUid = other.uid;
        message.targetId = me.uid;
        message.msgType = "VT:text";
        message.content = content;
        chatd->social().messages().Append(chatd::ChatdSessionRef::Single(other.uid, me.uid),
                                          message);
    };
    auto send = [&](const std::string& sessionMark, const std::string& content) {
        Answers<CodeText> sent;
        CsdkCompatV2::MsgSend()->SendMessage(
            CsdkMsgStructUtil::NewTxt(CsdkChatConversationType::Single, sessionMark, content,
                                      nullptr),
            CsdkMsgSendDp::MsgSendCall([&](const Code& c, const std::string& t, const auto&) {
                sent.Add({c, t});
            }));
        EXPECT_TRUE(Pump([&] { return sent.Count() > 0; }));
        return sent.Count() ? sent.Last().code : Code::CODE_FAIL;
    };
    auto rc = [] { return CsdkCompatV2::RecentConversation(); };
    auto unread = [&] { return rc()->GetUnreadCount(CsdkChatConversationType::Single, other.uid); };
    auto newest = [&](const std::string& sessionMark, const std::string& content) {
        return Pump([&] {
            auto conversation = rc()->QueryBySessionMark(sessionMark);
            return conversation && conversation->NewestMsg &&
                   conversation->NewestMsg->content == content;
        });
    };

    ASSERT_EQ(Init().code, Code::CODE_SUCCEED);
    auto received = std::make_shared<Answers<std::string>>();
    const CsdkMsgObserverDp::MsgReceiveByRcHandler onReceive(
        [received](const Code&, const CsdkRecentConversationOp&,
                   const std::shared_ptr<CsdkChatConversation>& conversation,
                   const CsdkMsgObserverDp::MsgList& list, const std::string&) {
            for (const auto& m : list)
                received->Add(conversation->SessionMark() + " " + m->content);
        });
    CsdkCompatV2::MsgObserve()->AddRecentConversationReceiveHandler(onReceive);
    // The sign-in's catch-up goes out once the link is up; what it answers sets where a
    // conversation's unread count starts, so the pushes below wait until it is through.
    auto caughtUp = std::make_shared<std::atomic<int>>(0);
    CsdkCompatV2::CsdkCallBack()->SetMessageCallBack(
        [caughtUp](const Code&, const std::string&) { ++*caughtUp; });
    ASSERT_EQ(SignUp("r1").code, Code::CODE_SUCCEED);
    ASSERT_TRUE(WaitOnline());
    ASSERT_TRUE(Pump([&] { return caughtUp->load() > 0; }));

    // Pushed while signed in: the watcher hears each once, in order, on the main thread.
    for (const auto* text : {"one", "two", "three"}) write(text);
    ASSERT_TRUE(Pump([&] { return received->Count() == 3; }));
    EXPECT_EQ(received->All(), (std::vector<std::string>{withOther + " one", withOther + " two",
                                                         withOther + " three"}));
    EXPECT_TRUE(received->AllOn(mainThread));
    const auto listed = rc()->QueryListRc();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->SessionMark(), withOther);
    // A conversation the pushes brought has no read position yet: all of it is unread. A
    // cleared one counts from the position the clear stored.
    EXPECT_TRUE(Pump([&] { return unread() == 3; })) << unread();
    rc()->ClearUnreadCount(CsdkChatConversationType::Single, other.uid);
    write("four");
    ASSERT_TRUE(Pump([&] { return unread() == 1; }));
    EXPECT_EQ(rc()->GetAllUnreadCount(), 1);

    // The other role signs in on this device: the conversation comes with its session list,
    // and it answers twice.
    ASSERT_EQ(SignOut().code, Code::CODE_SUCCEED);
    ASSERT_EQ(SignUp("ra").code, Code::CODE_SUCCEED);
    ASSERT_TRUE(newest(withMe, "four"));
    // A conversation new to this device that its catch-up brings counts from its newest
    // message.
    EXPECT_TRUE(Pump([&] {
        return rc()->GetUnreadCount(CsdkChatConversationType::Single, me.uid) == 0;
    })) << rc()->GetUnreadCount(CsdkChatConversationType::Single, me.uid);
    EXPECT_EQ(send(withMe, "five"), Code::CODE_SUCCEED);
    EXPECT_EQ(send(withMe, "six"), Code::CODE_SUCCEED);

    // Back as the first role: three unread since the position it stored, and its reply
    // reaches the service in the same conversation.
    ASSERT_EQ(SignOut().code, Code::CODE_SUCCEED);
    ASSERT_EQ(SignUp("r1").code, Code::CODE_SUCCEED);
    ASSERT_TRUE(newest(withOther, "six"));
    EXPECT_TRUE(Pump([&] { return unread() == 3; })) << unread();
    rc()->ClearUnreadCount(CsdkChatConversationType::Single, other.uid);
    EXPECT_EQ(unread(), 0);
    EXPECT_EQ(send(withOther, "hi back"), Code::CODE_SUCCEED);
    const auto session =
        chatd->social().messages().Find(chatd::ChatdSessionRef::Single(me.uid, other.uid));
    ASSERT_TRUE(session);
    ASSERT_EQ(session->messages.size(), 7u);
    EXPECT_EQ(session->messages.back().fromUid, me.uid);
    EXPECT_EQ(session->messages.back().content, "hi back");
    CsdkCompatV2::MsgObserve()->RemoveRecentConversationReceiveHandler(onReceive);
}

}  // namespace
