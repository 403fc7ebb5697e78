#pragma once

#include <CLI/CLI.hpp>
#include <functional>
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

    // A program's options, described for its usage text. An option given twice counts the
    // last time (as the programs read their command lines before); an option that collects
    // every value it is given says so itself (MultiOptionPolicy::TakeAll).
    static std::unique_ptr<CLI::App> MakeApp(const std::string& description,
                                             const std::string& name);
    // Refuses an empty value ("--root ''").
    static const CLI::Validator& NotEmpty();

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

}  // namespace vorn::tools
