#include "tools/commandline/CommandLine.h"

#include <cstdio>
#include <cstdlib>

namespace vorn::tools {

std::optional<std::string> CommandLine::ProcessEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::unique_ptr<CLI::App> CommandLine::MakeApp(const std::string& description,
                                               const std::string& name) {
    auto app = std::make_unique<CLI::App>(description, name);
    app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    return app;
}

const CLI::Validator& CommandLine::NotEmpty() {
    static const CLI::Validator notEmpty(
        [](const std::string& value) { return value.empty() ? "needs a value" : std::string(); },
        "", "NotEmpty");
    return notEmpty;
}

Result<CommandLine::Asked> CommandLine::Parse(CLI::App& app, const std::vector<std::string>& args,
                                              int usageCode) {
    // What no option takes stays over, so that it is refused in this program's own words.
    app.allow_extras();
    // CLI11 reads them last first. "--opt=" is the option with an empty value: given to CLI11
    // as it is, it would take the next argument as its value.
    std::vector<std::string> reversed;
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg) {
        if (arg->size() > 3 && arg->starts_with("--") && arg->find('=') == arg->size() - 1) {
            reversed.emplace_back();
            reversed.push_back(arg->substr(0, arg->size() - 1));
        } else {
            reversed.push_back(*arg);
        }
    }
    std::optional<std::string> failure;
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return Asked::Help;
    } catch (const CLI::ParseError& e) {
        failure = e.what();
    }
    // An argument no option takes is the first thing wrong, even beside a missing one.
    const auto left = app.remaining();
    if (!left.empty()) {
        const std::string& first = left.front();
        if (first.size() > 1 && first[0] == '-')
            return Result<Asked>::Fail(usageCode,
                                       "unknown option " + first.substr(0, first.find('=')));
        return Result<Asked>::Fail(usageCode, "unexpected argument " + first);
    }
    if (failure) return Result<Asked>::Fail(usageCode, *failure);
    return Asked::Run;
}

std::optional<int> CommandLine::ParseMain(CLI::App& app, int argc, char** argv, int usageCode,
                                          const std::string& usage) {
    auto parsed = Parse(app, std::vector<std::string>(argv + 1, argv + argc), usageCode);
    if (!parsed) {
        std::fprintf(stderr, "%s: %s (see --help)\n", app.get_name().c_str(),
                     parsed.message().c_str());
        return parsed.code();
    }
    if (*parsed == Asked::Run) return std::nullopt;
    std::fputs((usage.empty() ? app.help() : usage).c_str(), stdout);
    return 0;
}

}  // namespace vorn::tools
