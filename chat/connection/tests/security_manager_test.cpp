/*
 * Drives the text check and the accusation call against the test server and looks at both ends:
 * the answer handed to the callback, and the request or record the server kept. Each test starts
 * signed in. Text checks go through Check, which blocks until the answer is there; accusations are
 * sent directly, because one of them has to be refused before any waiting. Faults set on a path
 * make the server answer with a chosen code.
 */
#include <gtest/gtest.h>

#include "chat/connection/managers/CsdkSecurityMrg.h"
#include "chat/connection/tests/ManagerFixture.h"
#include "client/v3beta/dto/sentiment/sentiment_dto.pb.h"

namespace vorn::chat {
namespace {

using testing::Answers;
namespace sentiment = zezedu::client::v3beta::dto::sentiment;
using chatd::ChatdFault;

using CheckAnswers = Answers<CsdkChatCode, bool, std::string, std::vector<std::string>>;
using AccuseAnswers = Answers<CsdkChatCode, std::string>;

struct SecurityManagerTest : testing::ManagerFixture {
    void SetUp() override {
        ManagerFixture::SetUp();
        SignIn();
    }
    CsdkSecurityMrg& Security() { return *managers->csdkSecurityMrg; }

    // Sends one text and waits for its answer. The count is read right after the wait, so a
    // callback that had run twice by then fails the test. EXPECT is needed here, since ASSERT
    // returns void and this method returns a value.
    CheckAnswers Check(const CsdkTextSecurityArgs& args) {
        CheckAnswers answers;
        Security().CheckText(args, answers.Callback());
        EXPECT_TRUE(Await(answers));
        EXPECT_EQ(answers.Count(), 1u);
        return answers;
    }
};

TEST_F(SecurityManagerTest, TextChecksAnswerTheFiltersVerdict) {
    struct Case {
        const char* text;
        bool passed;
        std::vector<std::string> words;
    } cases[] = {
        {"good game", true, {}},
        {"a SCAM and a cheat", false, {"cheat", "scam"}},  // the table's order
    };
    for (const auto& c : cases) {
        CsdkTextSecurityArgs args;
        args._content = c.text;
        auto answers = Check(args);
        EXPECT_EQ(answers.Get<0>(), CsdkChatCode::CODE_SUCCEED);
        EXPECT_EQ(answers.Get<1>(), c.passed) << c.text;
        EXPECT_EQ(answers.Get<2>(), c.text);
        EXPECT_EQ(answers.Get<3>(), c.words);
    }
}

TEST_F(SecurityManagerTest, TheReportOptionsTravelWithTheText) {
    CsdkTextSecurityArgs plain;
    plain._content = "hello";
    plain._type = 4;
    plain._channelID = 9;
    Check(plain);
    // back() is the newest request on this path; type and channel travel even though the report
    // itself is off.
    auto sent = Posted<sentiment::CheckTextRequest>(V3("/sentiment/check/text")).back();
    EXPECT_EQ(sent.text(), "hello");
    EXPECT_FALSE(sent.reporttovornoptions().enabled());
    EXPECT_EQ(sent.reporttovornoptions().type(), 4);
    EXPECT_EQ(sent.reporttovornoptions().channel_id(), 9);
    EXPECT_EQ(sent.reporttovornoptions().extend_items_size(), 0);
    EXPECT_TRUE(chatd->social().content().TextReports().empty());

    CsdkTextSecurityArgs reported = plain;
    reported._report = true;
    reported.extend["scene"] = "lobby";
    Check(reported);
    auto reports = chatd->social().content().TextReports();
    // One report after two checks: only the text with the flag set was filed.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, "hello");
    EXPECT_EQ(reports[0].options.extend_items().at("scene"), "lobby");
}

TEST_F(SecurityManagerTest, AFailedCheckNeverPasses) {
    chatd->http().SetFault(V3("/sentiment/check/text"), {ChatdFault::Kind::Code, 2004, "down"});
    CsdkTextSecurityArgs args;
    args._content = "good game";
    auto answers = Check(args);
    EXPECT_EQ(answers.Get<0>(), CsdkChatCode::CODE_SYSTEM_ERROR);
    // The callback still gets the text it sent, but with passed false and no words, so an outage
    // cannot be read as a pass.
    EXPECT_FALSE(answers.Get<1>());
    EXPECT_EQ(answers.Get<2>(), "good game");
    EXPECT_TRUE(answers.Get<3>().empty());
}

TEST_F(SecurityManagerTest, ReportsSendOnlyTheGivenTextsAndRefuseAnEmptyOne) {
    CsdkAccuseSecurityArgs empty;
    empty._roleID = "r2";
    AccuseAnswers refused;
    Security().AccuseToVorn(empty, refused.Callback());
    ASSERT_EQ(refused.Count(), 1u);  // at once
    EXPECT_EQ(refused.Get<0>(), CsdkChatCode::CODE_FAIL);
    EXPECT_EQ(refused.Get<1>(), "_context is null");

    CsdkAccuseSecurityArgs bare;
    bare._serverID = 3;
    bare._roleID = "r2";
    bare._level = 10;
    bare._platform = 1;
    bare._vipLevel = 2;
    bare._context = "rude words";
    AccuseAnswers sent;
    Security().AccuseToVorn(bare, sent.Callback());
    ASSERT_TRUE(Await(sent));
    EXPECT_EQ(sent.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    // The copy differs from bare only in the three optional texts, so the two requests show what
    // setting them changes.
    CsdkAccuseSecurityArgs full = bare;
    full._roleName = "Bob";
    full._remark = "again";
    full._reason = "insult";
    AccuseAnswers second;
    Security().AccuseToVorn(full, second.Callback());
    ASSERT_TRUE(Await(second));

    auto items = chatd->social().content().Accusations();
    // Three calls but two records: the one without a context left nothing on the server.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].server_id(), 3);
    EXPECT_EQ(items[0].role_id(), "r2");
    EXPECT_EQ(items[0].text(), "rude words");
    EXPECT_EQ(items[0].vip_level(), 2);
    auto wire = Posted<sentiment::AccuseToVornSentimentRequest>(V3("/sentiment/accuse/vorn"));
    ASSERT_EQ(wire.size(), 2u);
    const auto* reflection = wire[0].item().GetReflection();
    // Reading an unset string field just gives its default, so presence is asked through
    // reflection; the bare arguments must leave these three fields out of the message.
    for (const char* name : {"role_name", "remark", "reason"}) {
        const auto* field = wire[0].item().GetDescriptor()->FindFieldByName(name);
        EXPECT_FALSE(reflection->HasField(wire[0].item(), field)) << name;
    }
    EXPECT_EQ(items[1].role_name(), "Bob");
    EXPECT_EQ(items[1].reason(), "insult");

    // 2009 has to arrive as CODE_LIMITED together with the server's own text.
    chatd->http().SetFault(V3("/sentiment/accuse/vorn"), {ChatdFault::Kind::Code, 2009, "limited"});
    AccuseAnswers failed;
    Security().AccuseToVorn(bare, failed.Callback());
    ASSERT_TRUE(Await(failed));
    EXPECT_EQ(failed.Count(), 1u);
    EXPECT_EQ(failed.Get<0>(), CsdkChatCode::CODE_LIMITED);
    EXPECT_EQ(failed.Get<1>(), "limited");
}

}  // namespace
}  // namespace vorn::chat
