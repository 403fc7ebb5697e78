#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace vorn::tools {

// The command lines of the project's programs, on CLI11: an option takes its value as
// "--opt value" or as "--opt=value", "--help" (or "-h") asks for the usage, and an argument
// the program does not take is refused by name. Stateless; any thread.
class CommandLine {
public:
    // The exit code of a wrong command line, unless a program has its own.
    static constexpr int kUsageError = 2;

    // A variable's value, or nothing when it is not set: the process environment, or a
    // test's own.
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;
    static std::optional<std::string> ProcessEnvironment(const std::string& name);

    // A program's options, described for its usage text: the description, a blank line,
    // "Usage:", the options with the kind of their values ("--port N"), then the footer,
    // which ends with the program's exit statuses. An option given twice counts the last time
    // (as the programs read their command lines before); an option that collects every value
    // it is given says so itself (MultiOptionPolicy::TakeAll).
    static std::unique_ptr<CLI::App> MakeApp(const std::string& description,
                                             const std::string& name);
    // Refuses an empty value ("--root ''").
    static const CLI::Validator& NotEmpty();
    // Refuses a value that is not WholeNumberOf(min, max), with the range in its words
    // ("--port: needs a whole number from 0 to 65535, not 70000").
    static CLI::Validator WholeNumber(int64_t min,
                                      int64_t max = std::numeric_limits<int64_t>::max());
    // The number the text writes in decimal digits alone (no sign, space or fraction), when
    // it is from min to max.
    static std::optional<int64_t> WholeNumberOf(const std::string& text, int64_t min, int64_t max);

    // What a command line asks for once it is read.
    enum class Asked { Run, Help };

    // Parses args (the program's name left out) into the app's options; a wrong command line
    // fails with usageCode and the reason.
    static Result<Asked> Parse(CLI::App& app, const std::vector<std::string>& args,
                               int usageCode = kUsageError);
    // Parse for main: nothing when the program goes on; otherwise the exit code to end with,
    // after printing the usage on standard output (0) or "<name>: <reason> (see --help)" on
    // standard error (usageCode). The usage is the app's own help unless one is given.
    static std::optional<int> ParseMain(CLI::App& app, int argc, char** argv,
                                        int usageCode = kUsageError, const std::string& usage = {});
};

// A count in words for the programs' lines: "1 file", "0 files", "2 files".
std::string Counted(size_t count, const std::string& thing);

}  // namespace vorn::tools
