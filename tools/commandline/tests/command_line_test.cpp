// Every program of the project reads its command line the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "tools/commandline/CommandLine.h"
#include "tools/testing/ChildProcess.h"

namespace vorn::tools {
namespace {

using Args = std::vector<std::string>;

// Parse is run here with both spellings of a value, repeats, refusals, empty values and help. A
// new app is made for each parse, because the options are bound to the shared name and items
// variables and an app keeps what it has read.
TEST(CommandLineTest, ValuesEitherWayTheLastOfARepeatAndRefusalsByName) {
    std::string name;
    std::vector<std::string> items;
    bool flag = false;
    auto app = CommandLine::MakeApp("", "prog");
    app->add_option("--name", name);
    // MakeApp makes TakeLast the default, so a collecting option has to override it. Without
    // TakeAll here, items would end as just "y".
    app->add_option("--item", items)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app->add_flag("--flag", flag);
    // The two spellings are mixed on purpose: --name is given as "a" and then as "b", and the
    // later one wins, while --item keeps both values in the order typed, although Parse hands the
    // arguments to CLI11 reversed.
    auto run =
        CommandLine::Parse(*app, {"--name=a", "--item", "x", "--item=y", "--name", "b", "--flag"});
    ASSERT_TRUE(run) << run.message();
    EXPECT_EQ(*run, CommandLine::Asked::Run);
    EXPECT_EQ(name, "b");
    EXPECT_EQ(items, (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(flag);

    // The first three are left over by CLI11 and get Parse's own words: the name is cut at "=",
    // and of the two leftovers "--colour red" the first is reported. The lone "--name" leaves
    // nothing over, so CLI11's own message comes through.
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
        // 7 differs from kUsageError, which shows that the caller's code is the one returned.
        auto parsed = CommandLine::Parse(*again, c.args, 7);
        ASSERT_FALSE(parsed) << c.message;
        EXPECT_EQ(parsed.code(), 7);
        EXPECT_EQ(parsed.message(), c.message);
    }
    // "--opt=" gives the option an empty value; it never takes the next argument instead.
    for (const Args& args : {Args{"--name=", "--item=a=b"}, Args{"--item=a=b", "--name="}}) {
        // Both orders matter: with "--name=" first, a following argument is there to be swallowed
        // by mistake; with it last, there is none, and the value must still count as given. In
        // "--item=a=b" the first "=" is not the last character, so Parse passes it on whole and
        // the value keeps its own "=".
        auto empty = CommandLine::MakeApp("", "prog");
        // Starting from a text that is not empty proves that the parse itself stored the empty
        // value.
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
    // CLI11 puts the option's name around the validator's words, so just the part NotEmpty
    // supplies is looked for.
    EXPECT_NE(emptyRoot.message().find("needs a value"), std::string::npos) << emptyRoot.message();

    auto help = CommandLine::MakeApp("", "prog");
    // Help wins over an unknown option: Parse returns on CallForHelp before it looks at the
    // leftovers.
    auto asked = CommandLine::Parse(*help, {"--colour", "--help"});
    ASSERT_TRUE(asked);
    EXPECT_EQ(*asked, CommandLine::Asked::Help);
}

// The same values go through WholeNumberOf directly and through an option that uses WholeNumber,
// so the two must agree on what is taken.
TEST(CommandLineTest, AWholeNumberOutOfItsRangeIsRefusedByTheOptionsName) {
    // Signs, spaces, points and letters fail the digit check. The twenty nines pass it and fail in
    // from_chars, being past int64_t; 65536 converts and fails the range. Leading zeros are
    // accepted and read as decimal.
    struct Case {
        std::string value;
        std::optional<int64_t> taken;  // else refused
    } cases[] = {
        {"0", 0},
        {"65535", 65535},
        {"007", 7},
        {"65536", {}},
        {"-1", {}},
        {"+1", {}},
        {"1.5", {}},
        {"abc", {}},
        {"80abc", {}},
        {" 1", {}},
        {"99999999999999999999", {}},
    };
    // An all-digits check is true of an empty text, so WholeNumberOf needs its separate test for
    // empty, which this line covers.
    EXPECT_EQ(CommandLine::WholeNumberOf("", 0, 65535), std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CommandLine::WholeNumberOf(c.value, 0, 65535), c.taken);
        // -1 lies outside the accepted range, so a port that was never stored cannot pass for a
        // parsed one.
        int port = -1;
        auto app = CommandLine::MakeApp("", "prog");
        app->add_option("--port", port)->type_name("N")->check(CommandLine::WholeNumber(0, 65535));
        auto parsed = CommandLine::Parse(*app, {"--port=" + c.value});
        if (c.taken) {
            ASSERT_TRUE(parsed) << parsed.message();
            EXPECT_EQ(port, *c.taken);
        } else {
            ASSERT_FALSE(parsed);
            EXPECT_EQ(parsed.message(),
                      "--port: needs a whole number from 0 to 65535, not " + c.value);
        }
        // The usage shows the value's kind, not the range.
        EXPECT_NE(app->help().find("--port N "), std::string::npos) << app->help();
    }
    auto app = CommandLine::MakeApp("", "prog");
    // With no upper limit given, the message says "0 or more" instead of naming the largest
    // int64_t. The option is bound to no variable, as only the check matters here.
    app->add_option("--bytes")->check(CommandLine::WholeNumber(0));
    // "-5" stands as an argument of its own and is still read as the value of --bytes, so the
    // refusal is about the number and not about an unknown option.
    auto parsed = CommandLine::Parse(*app, {"--bytes", "-5"});
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.message(), "--bytes: needs a whole number 0 or more, not -5");
}

// One alone is singular; zero takes the plural.
TEST(CommandLineTest, CountsInWords) {
    EXPECT_EQ(Counted(0, "file"), "0 files");
    EXPECT_EQ(Counted(1, "file"), "1 file");
    EXPECT_EQ(Counted(2, "line"), "2 lines");
}

// Each program as a user starts it: --help prints its usage on standard output and ends with
// 0 before doing anything; an option it does not know ends it with 2 and a line that names it.
TEST(CommandLineTest, EveryProgramAnswersHelpAndRefusesAnUnknownOption) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vorn-command-line-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto err = (dir / "err").string();
    // VORN_PROGRAMS expands to the list of program paths, so a program added there is held to
    // these rules too.
    for (const std::string program : {VORN_PROGRAMS}) {
        SCOPED_TRACE(program);
        testing::ChildProcess help({program, "--help"}, {}, err);
        EXPECT_EQ(help.Wait(), 0);
        const std::string usage = help.Output();
        EXPECT_NE(usage.find("--help"), std::string::npos) << usage;
        // The usage belongs on standard output, so nothing may have reached the error file.
        EXPECT_EQ(std::filesystem::file_size(err), 0u);
        // The usage line starts the text or stands a blank line below the description; a
        // value shows as its kind ("--port N"), never as its type and range; the last
        // paragraph gives the exit statuses.
        const size_t usageLine = usage.find("sage: ");
        ASSERT_NE(usageLine, std::string::npos) << usage;
        EXPECT_TRUE(usageLine == 1 || usage.substr(usageLine - 3, 3) == "\n\nU") << usage;
        for (const char* typed : {":INT", ":UINT", ":FLOAT", ":NUMBER", " in ["})
            EXPECT_EQ(usage.find(typed), std::string::npos) << usage;
        // The text after the last blank line must open with the 13 characters of "Exit status: ";
        // the 2 skips the line breaks themselves.
        const size_t lastParagraph = usage.rfind("\n\n");
        ASSERT_NE(lastParagraph, std::string::npos) << usage;
        EXPECT_EQ(usage.substr(lastParagraph + 2, 13), "Exit status: ") << usage;

        // The value "=1" must not show up in the message, since Parse cuts the name at "=".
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

// A command line a program cannot carry out ends it at once, before it starts anything, with
// its exit status and a line on standard error that says why.
TEST(CommandLineTest, EveryProgramRefusesWhatItCannotCarryOutAtOnce) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vorn-command-line-refused-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // This path is never created, so it serves as the folder, program or file that does not exist.
    const std::string missing = (dir / "not-made").string();
    // Finds a program's full path by its file name. An unknown name is recorded as a failure and
    // gives an empty path.
    const auto program = [](const std::string& name) {
        for (const std::string path : {VORN_PROGRAMS})
            if (std::filesystem::path(path).filename() == name) return path;
        ADD_FAILURE() << "no program " << name;
        return std::string();
    };
    // Most rows are usage errors with status 2 and the hint to see --help. The unreadable path
    // given to vorn-secret-scan ends with 1 and no hint: its command line is well formed, and the
    // reading is what fails.
    struct Case {
        std::string program;
        Args args;
        int status;
        std::string said;  // the first line on standard error
    } cases[] = {
        {"vorn-contenthost",
         {"--root", missing},
         2,
         "--root: needs a folder that exists, not " + missing + " (see --help)"},
        {"vorn-contenthost",
         {"--root", dir.string(), "--port=70000"},
         2,
         "--port: needs a whole number from 0 to 65535, not 70000 (see --help)"},
        {"vorn-faultproxy",
         {"--target=127.0.0.1:1", "--latency-ms=-5"},
         2,
         "--latency-ms: needs a whole number from 0 to 3600000, not -5 (see --help)"},
        {"vorn-faultproxy",
         {"--target=127.0.0.1:1", "--slice", "-1"},
         2,
         "--slice: needs a whole number 0 or more, not -1 (see --help)"},
        {"vorn-client-demo",
         {"--timeout=-5"},
         2,
         "--timeout: needs a number of seconds above 0, not -5 (see --help)"},
        {"vorn-client-demo",
         {"--timeout", "soon"},
         2,
         "--timeout: needs a number of seconds above 0, not soon (see --help)"},
        {"vorn-client-demo",
         {"--peer-client", missing},
         2,
         "--peer-client: needs a program that can be run, not " + missing + " (see --help)"},
        {"vorn-client-demo",
         {"--peer-client=" + dir.string()},
         2,
         "--peer-client: needs a program that can be run, not " + dir.string() + " (see --help)"},
        {"vorn-client-demo",
         {"--pictures", (dir / "err" / "pictures").string()},
         2,
         "--pictures needs a folder it can make, not " + (dir / "err" / "pictures").string() +
             " (see --help)"},
        {"vorn-secret-scan", {}, 2, "paths is required (see --help)"},
        {"vorn-secret-scan",
         {dir.string(), missing},
         1,
         "cannot read " + missing + ": No such file or directory"},
        {"vorn-faultproxy",
         {"--target=127.0.0.1:70000"},
         2,
         "--target needs HOST:PORT (see --help)"},
    };
    const auto err = (dir / "err").string();
    // This must exist before the cases run: the --pictures row asks for a folder below it, which
    // cannot be made under a plain file.
    std::ofstream(err) << "";  // a file, where a folder cannot be made
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + " " + ::testing::PrintToString(c.args));
        Args args = c.args;
        args.insert(args.begin(), program(c.program));
        testing::ChildProcess run(args, {}, err);
        // The limit keeps a program that starts its work instead of refusing from holding up the
        // test for good.
        EXPECT_EQ(run.Wait(std::chrono::seconds(20)), c.status);
        // Status 1 is left out, because that program got as far as its work and may have printed
        // something.
        if (c.status == CommandLine::kUsageError) {
            EXPECT_TRUE(run.Lines().empty()) << run.Output();
        }
        std::ifstream in(err);
        std::string said;
        // Just the first line is compared, in full, with the program's bare name in front, not the
        // path it was started by.
        std::getline(in, said);
        EXPECT_EQ(said, c.program + ": " + c.said);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vorn::tools
