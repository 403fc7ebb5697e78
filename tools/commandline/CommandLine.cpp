#include "tools/commandline/CommandLine.h"

#include <cstdio>
#include <cstdlib>

namespace vorn::tools {

std::optional<std::string> CommandLine::ProcessEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

Result<CommandLine::Asked> CommandLine::Parse(CLI::App& app, const std::vector<std::string>& args,
                                              int usageCode) {
    // What no option takes stays over, so that it is refused in this program's own words.
    app.allow_extras();
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // as CLI11 reads them
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return Asked::Help;
    } catch (const CLI::ParseError& e) {
        return Result<Asked>::Fail(usageCode, e.what());
    }
    const auto left = app.remaining();
    if (left.empty()) return Asked::Run;
    const std::string& first = left.front();
    if (first.size() > 1 && first[0] == '-')
        return Result<Asked>::Fail(usageCode, "unknown option " + first.substr(0, first.find('=')));
    return Result<Asked>::Fail(usageCode, "unexpected argument " + first);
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
