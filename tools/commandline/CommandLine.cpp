#include "tools/commandline/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace vorn::tools {
namespace {

// CLI11's layout with a blank line between the description and "Usage:", and room for an
// option with a long kind beside its description.
class UsageFormatter : public CLI::Formatter {
public:
    UsageFormatter() { column_width(32); }
    std::string make_description(const CLI::App* app) const override {
        const std::string text = CLI::Formatter::make_description(app);
        return text.empty() ? text : text + "\n";
    }
};

}  // namespace

std::optional<std::string> CommandLine::ProcessEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::unique_ptr<CLI::App> CommandLine::MakeApp(const std::string& description,
                                               const std::string& name) {
    auto app = std::make_unique<CLI::App>(description, name);
    app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app->formatter(std::make_shared<UsageFormatter>());
    app->set_help_flag("-h,--help", "this text");
    return app;
}

const CLI::Validator& CommandLine::NotEmpty() {
    static const CLI::Validator notEmpty(
        [](const std::string& value) { return value.empty() ? "needs a value" : std::string(); },
        "", "NotEmpty");
    return notEmpty;
}

std::optional<int64_t> CommandLine::WholeNumberOf(const std::string& text, int64_t min,
                                                  int64_t max) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    int64_t value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return std::nullopt;  // past int64_t
    if (value < min || value > max) return std::nullopt;
    return value;
}

CLI::Validator CommandLine::WholeNumber(int64_t min, int64_t max) {
    const std::string range = max == std::numeric_limits<int64_t>::max()
                                  ? std::to_string(min) + " or more"
                                  : "from " + std::to_string(min) + " to " + std::to_string(max);
    // No description: the usage text shows the option's own kind, not the range.
    return CLI::Validator(
        [=](const std::string& value) {
            return WholeNumberOf(value, min, max)
                       ? std::string()
                       : "needs a whole number " + range + ", not " + value;
        },
        "", "WholeNumber");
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

std::string Counted(size_t count, const std::string& thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

}  // namespace vorn::tools
