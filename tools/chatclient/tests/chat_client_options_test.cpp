/*
 * Checks how a command line and a set of variables become options, which inputs are refused with
 * which message, and how the default data folder is named. The tests go through the local Parse
 * helper, which stands a map in for the process environment, so the variables of the machine
 * running them have no influence. With adds arguments to a valid base, so a case needs to spell
 * out only what it changes.
 */
#include <gtest/gtest.h>

#include <map>

#include "tools/chatclient/ChatClientOptions.h"

namespace vorn::tools {
namespace {

using Args = std::vector<std::string>;
using Env = std::map<std::string, std::string>;

// The product key is left out on purpose: Parse's default environment supplies it, and a case with
// an empty environment shows what happens without it.
const Args kRequired = {
    "--service", "http://127.0.0.1:1", "--product-id", "p", "--role", "r1", "--server", "s1"};

// The default environment holds just the key, so kRequired alone makes a complete set of options.
// The lookup answers nullopt for a name not in the map, which keeps an unset variable distinct
// from one set to an empty string.
Result<ChatClientOptions> Parse(Args args, const Env& env = {{"VORN_CHAT_PRODUCT_KEY", "k"}}) {
    return ChatClientOptions::Parse(args, [env](const std::string& name) {
        auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
}

// The additions come last, so a case can also override a base option: With({"--role", ""}) expects
// the empty role to win over r1.
Args With(Args more) {
    Args args = kRequired;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(ChatClientOptionsTest, EachOptionComesFromTheCommandLineOrElseItsVariable) {
    const Env env = {{"VORN_CHAT_SERVICE", "https://chat.example:8443"},
                     {"VORN_CHAT_PRODUCT_ID", "env-id"},
                     {"VORN_CHAT_PRODUCT_KEY", "env-key"},
                     {"VORN_CHAT_ROLE", "env-role"},
                     {"VORN_CHAT_SERVER", "env-server"},
                     {"VORN_CHAT_DATA_DIR", "/tmp/env-dir"}};
    auto fromEnv = Parse({}, env);
    ASSERT_TRUE(fromEnv) << fromEnv.message();
    EXPECT_EQ(fromEnv->service, "https://chat.example:8443");
    EXPECT_EQ(fromEnv->productId, "env-id");
    EXPECT_EQ(fromEnv->productKey, "env-key");
    EXPECT_EQ(fromEnv->role, "env-role");
    EXPECT_EQ(fromEnv->server, "env-server");
    EXPECT_EQ(fromEnv->dataDir, "/tmp/env-dir");

    // The choice is made option by option: the role, key and folder given here win, while the
    // server still comes from its variable.
    auto both = Parse({"--role", "cli-role", "--product-key", "cli-key", "--data-dir", "/d"}, env);
    ASSERT_TRUE(both) << both.message();
    EXPECT_EQ(both->role, "cli-role");
    EXPECT_EQ(both->productKey, "cli-key");
    EXPECT_EQ(both->dataDir, "/d");
    EXPECT_EQ(both->server, "env-server");
}

TEST(ChatClientOptionsTest, SaysGoToTheRoleOfTheToBeforeThemInOrder) {
    // Mixes the "--say two" and "--say=two" spellings, which must mean the same. One --to stays in
    // force until the next, so r2 gets two texts and r3 one.
    auto o = Parse(With(
        {"--to", "r2", "--say", "one", "--say=two", "--to=r3", "--say", "three", "--listen=2.5"}));
    ASSERT_TRUE(o) << o.message();
    ASSERT_EQ(o->sends.size(), 3u);
    EXPECT_EQ(o->sends[0].to, "r2");
    EXPECT_EQ(o->sends[0].text, "one");
    EXPECT_EQ(o->sends[1].to, "r2");
    EXPECT_EQ(o->sends[1].text, "two");
    EXPECT_EQ(o->sends[2].to, "r3");
    EXPECT_EQ(o->sends[2].text, "three");
    EXPECT_DOUBLE_EQ(o->listenSeconds, 2.5);
    EXPECT_TRUE(o->dataDir.empty());  // the caller picks the per-role default
}

TEST(ChatClientOptionsTest, RoomsAreJoinedOnceAndTakeTheSaysAfterThem) {
    // The second --room hall adds no second join but does become the target again, so "two" goes
    // to the hall and not to r2. The first hall and the yard have no --say of their own, which is
    // allowed for a room though not for a --to.
    auto o = Parse(With({"--room", "hall", "--to", "r2", "--say", "one", "--room", "hall", "--say",
                         "two", "--room", "yard"}));
    ASSERT_TRUE(o) << o.message();
    EXPECT_EQ(o->rooms, (std::vector<std::string>{"hall", "yard"}));
    ASSERT_EQ(o->sends.size(), 2u);
    EXPECT_EQ(o->sends[0].to, "r2");
    EXPECT_EQ(o->sends[1].to, "room:hall");
    EXPECT_EQ(o->sends[1].text, "two");
}

// Each case breaks one rule and pins the full message. The key is present in all but the case
// about the missing key, so that complaint cannot hide the one under test.
TEST(ChatClientOptionsTest, WrongCommandLinesAreUsageErrorsThatSayWhy) {
    struct Case {
        Args args;
        Env env;
        std::string message;
    };
    const Env key = {{"VORN_CHAT_PRODUCT_KEY", "k"}};
    const std::vector<Case> cases = {
        {With({"--colour", "red"}), key, "unknown option --colour"},
        {With({"--listen"}), key, "--listen: 1 required SECONDS missing"},
        {With({"--to", "r2", "--say", "a", "b"}), key, "unexpected argument b"},
        {With({"--listen", "soon"}), key, "--listen needs a number of seconds, 0 or more"},
        {With({"--listen", "-1"}), key, "--listen needs a number of seconds, 0 or more"},
        {With({"--listen", "nan"}), key, "--listen needs a number of seconds, 0 or more"},
        {With({"--say", "hi"}), key, "--say needs a --to or --room before it"},
        {With({"--room", ""}), key, "--room needs a room id"},
        {With({"--to=r2", "--say=", "--say=a=b"}), key, "--say needs a text"},
        {With({"--to=", "--say=a"}), key, "--to needs a role"},
        {With({"--to", "r2", "--room", "hall"}), key, "--to r2 has no --say after it"},
        {With({"--to", "r2"}), key, "--to r2 has no --say after it"},
        {With({"--to", "r2", "--to", "r3", "--say", "x"}), key, "--to r2 has no --say after it"},
        {kRequired, {}, "--product-key (or VORN_CHAT_PRODUCT_KEY) is required"},
        {With({"--role", ""}), key, "--role (or VORN_CHAT_ROLE) is required"},
        {With({"--service", "127.0.0.1:1"}), key, "--service needs an http:// or https:// address"},
        {With({"--service", "http://127.0.0.1:70000"}), key,
         "--service: the port needs a whole number from 1 to 65535, not 70000"},
        {With({"--service", "http://127.0.0.1:0/chat"}), key,
         "--service: the port needs a whole number from 1 to 65535, not 0"},
        {With({"--service", "http://h:/chat"}), key,
         "--service: the port needs a whole number from 1 to 65535, not nothing"},
        {With({"--service", "https://:8443"}), key, "--service needs a host"},
        {With({"--service", "http://"}), key, "--service needs a host"},
        {With({"--to", "r2", "--say", "a", "--to", "r1", "--say", "b"}), key,
         "--to r1 is the role itself: a text to oneself is not sent"},
    };
    for (const auto& c : cases) {
        auto o = Parse(c.args, c.env);
        // Stops the whole test at the first case that parses, because the code and message checked
        // next belong to a failed result.
        ASSERT_FALSE(o) << c.message;
        EXPECT_EQ(o.code(), 2);
        // Compared in full, so rewording a message in the parser means changing its case here too.
        EXPECT_EQ(o.message(), c.message);
    }
}

TEST(ChatClientOptionsTest, ServiceAddressesWithAHostAndAPortInRangeAreTaken) {
    for (const char* service :
         {"http://127.0.0.1:1", "https://chat.example:65535/spi?x=1", "http://[::1]:8080/chat",
          "http://user@host/chat", "https://host"}) {
        auto o = Parse(With({"--service", service}));
        EXPECT_TRUE(o) << service << ": " << o.message();
    }
}

TEST(ChatClientOptionsTest, HelpWarnsThatAKeyOnTheCommandLineIsVisible) {
    // Neither arguments nor variables supply the required options, so --help has to succeed
    // without them.
    auto o = Parse({"--help"}, {});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->help);
    // The checks below look for fragments of the text, so it may be reworded around them, but a
    // fragment must not be split by a line break.
    const std::string usage = ChatClientOptions::Usage();
    EXPECT_NE(usage.find("visible to other local users"), std::string::npos);
    EXPECT_NE(usage.find("VORN_CHAT_PRODUCT_KEY instead"), std::string::npos);
    // Every line the program prints that says something failed is named.
    for (const char* line : {"login-failed", "link-lost", "link-failed", "send-failed", "error"})
        EXPECT_NE(usage.find(line), std::string::npos) << line;
}

TEST(ChatClientOptionsTest, TheDefaultDataFolderIsOnePerRoleAndServerAndStaysInside) {
    // Letters and digits stay as they are; in the next check each '.' becomes %2E and each '/'
    // becomes %2F, which leaves one folder name with no parent steps in it.
    EXPECT_EQ(ChatClientOptions::DefaultDataDir("/data", "r1", "s1"), "/data/chat-client/r1@s1");
    // Names never climb out of the folder or join another role's.
    EXPECT_EQ(ChatClientOptions::DefaultDataDir("/data", "../../etc", "s1"),
              "/data/chat-client/%2E%2E%2F%2E%2E%2Fetc@s1");
    // Unescaped, both pairs would give a@b@c. With '@' in a name written as %40 they become
    // a%40b@c and a@b%40c, so the one bare '@' marks where the role ends.
    EXPECT_NE(ChatClientOptions::DefaultDataDir("/data", "a@b", "c"),
              ChatClientOptions::DefaultDataDir("/data", "a", "b@c"));
}

}  // namespace
}  // namespace vorn::tools
