// Every program of the project reads its command line the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/commandline/CommandLine.h"
#include "tools/testing/ChildProcess.h"

namespace vorn::tools {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLineTest, ValuesEitherWayTheLastOfARepeatAndRefusalsByName) {
    std::string name;
    std::vector<std::string> items;
    bool flag = false;
    auto app = CommandLine::MakeApp("", "prog");
    app->add_option("--name", name);
    app->add_option("--item", items)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app->add_flag("--flag", flag);
    auto run =
        CommandLine::Parse(*app, {"--name=a", "--item", "x", "--item=y", "--name", "b", "--flag"});
    ASSERT_TRUE(run) << run.message();
    EXPECT_EQ(*run, CommandLine::Asked::Run);
    EXPECT_EQ(name, "b");
    EXPECT_EQ(items, (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(flag);

    struct Case {
        std::vector<std::string> args;
        std::string message;
    } refused[] = {
        {{"--colour=red"}, "unknown option --colour"},
        {{"--colour", "red"}, "unknown option --colour"},
        {{"stray"}, "unexpected argument stray"},
        {{"--name"}, "--name: 1 required TEXT missing"},
    };
    for (const auto& c : refused) {
        auto again = CommandLine::MakeApp("", "prog");
        again->add_option("--name", name);
        auto parsed = CommandLine::Parse(*again, c.args, 7);
        ASSERT_FALSE(parsed) << c.message;
        EXPECT_EQ(parsed.code(), 7);
        EXPECT_EQ(parsed.message(), c.message);
    }
    // "--opt=" gives the option an empty value; it never takes the next argument instead.
    for (const Args& args : {Args{"--name=", "--item=a=b"}, Args{"--item=a=b", "--name="}}) {
        auto empty = CommandLine::MakeApp("", "prog");
        name = "unset";
        items.clear();
        empty->add_option("--name", name);
        empty->add_option("--item", items)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        ASSERT_TRUE(CommandLine::Parse(*empty, args));
        EXPECT_EQ(name, "");
        EXPECT_EQ(items, (std::vector<std::string>{"a=b"}));
    }
    auto refusing = CommandLine::MakeApp("", "prog");
    refusing->add_option("--root", name)->check(CommandLine::NotEmpty());
    auto emptyRoot = CommandLine::Parse(*refusing, {"--root="});
    ASSERT_FALSE(emptyRoot);
    EXPECT_NE(emptyRoot.message().find("needs a value"), std::string::npos) << emptyRoot.message();

    auto help = CommandLine::MakeApp("", "prog");
    auto asked = CommandLine::Parse(*help, {"--colour", "--help"});
    ASSERT_TRUE(asked);
    EXPECT_EQ(*asked, CommandLine::Asked::Help);
}

// Each program as a user starts it: --help prints its usage on standard output and ends with
// 0 before doing anything; an option it does not know ends it with 2 and a line that names it.
TEST(CommandLineTest, EveryProgramAnswersHelpAndRefusesAnUnknownOption) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vorn-command-line-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto err = (dir / "err").string();
    for (const std::string program : {VORN_PROGRAMS}) {
        SCOPED_TRACE(program);
        testing::ChildProcess help({program, "--help"}, {}, err);
        EXPECT_EQ(help.Wait(), 0);
        EXPECT_NE(help.Output().find("--help"), std::string::npos) << help.Output();
        EXPECT_EQ(std::filesystem::file_size(err), 0u);

        testing::ChildProcess wrong({program, "--no-such-option=1"}, {}, err);
        EXPECT_EQ(wrong.Wait(), 2);
        EXPECT_TRUE(wrong.Lines().empty()) << wrong.Output();
        std::ifstream in(err);
        std::stringstream said;
        said << in.rdbuf();
        EXPECT_NE(said.str().find("unknown option --no-such-option (see --help)"),
                  std::string::npos)
            << said.str();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vorn::tools
