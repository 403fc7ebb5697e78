/*
 * Turns the program's arguments into the options a Chatd is built from. The parser first fills a
 * plain set of strings, then Parse checks them one after another and stops at the first that is
 * wrong, and only checked values are copied into the result. Usage builds the same parser just to
 * print its help, so the text and the accepted options cannot drift apart.
 */
#include "tools/chatd/ChatdCommandLine.h"

namespace vorn::chatd {
namespace {

constexpr int kUsageError = tools::CommandLine::kUsageError;

// The values as typed. The parser's options are bound to these members by reference, so a Given
// has to outlive the App made from it.
struct Given {
    std::string listen, productId, productKey, logKey;
    bool joinNeedsRoom = false;
};

// The options on their own; every value is checked after parsing, as a whole.
std::unique_ptr<CLI::App> App(Given& given) {
    auto app = tools::CommandLine::MakeApp(
        "The development chat service on loopback: the chat service's HTTP API and its\n"
        "realtime side, with users, friends, groups, rooms and messages in memory. Prints the\n"
        "address it serves and runs until SIGINT or SIGTERM.\n\n"
        "Commands on standard input, one a line:\n"
        "  close SERVER ROLE    closes the role's realtime links (its client connects again)\n"
        "  silence SERVER ROLE  the role's open realtime links write nothing more, as a link\n"
        "                       that died without a word",
        "chatd");
    app->add_option("--listen", given.listen, "where the HTTP API listens (port 0: any free one)")
        ->type_name("127.0.0.1:PORT");
    app->add_option("--product-id", given.productId, "the product's id")->type_name("ID");
    app->add_option("--product-key", given.productKey,
                    std::string("the product's key, else ") + ChatdCommandLine::kKeyVariable +
                        "\n(on a command line other local users see it)")
        ->type_name("KEY");
    app->add_option("--log-key", given.logKey, "the key the log-report path signs with")
        ->type_name("KEY");
    app->add_flag("--join-needs-room", given.joinNeedsRoom,
                  "a join of a missing room is refused (2006),\n"
                  "as by services that make rooms only on a create");
    app->footer(
        "Exit status: 0 after a signal, 1 when it cannot listen, 2 for a wrong command "
        "line.");
    return app;
}

Result<ChatdCommandLine> UsageError(const std::string& message) {
    return Result<ChatdCommandLine>::Fail(kUsageError, message);
}

}  // namespace

Result<ChatdCommandLine> ChatdCommandLine::Parse(
    const std::vector<std::string>& args, const tools::CommandLine::Environment& environment) {
    Given given;
    auto app = App(given);
    auto asked = tools::CommandLine::Parse(*app, args, kUsageError);
    if (!asked) return std::move(asked).error();
    ChatdCommandLine line;
    if (*asked == tools::CommandLine::Asked::Help) {
        line.help = true;
        return line;
    }
    // The count tells a missing option from an empty one: an explicit empty --product-key does not
    // fall back to the variable and is refused below. The environment function may itself be
    // empty, and then the key stays empty too.
    if (app->count("--product-key") == 0 && environment)
        given.productKey = environment(kKeyVariable).value_or("");

    if (given.listen.empty()) return UsageError("--listen 127.0.0.1:PORT is required");
    const size_t colon = given.listen.rfind(':');
    if (colon == std::string::npos) return UsageError("--listen needs 127.0.0.1:PORT");
    const std::string host = given.listen.substr(0, colon);
    // The host is compared as text, so "localhost" is refused as well, and so is the empty host of
    // ":8080".
    if (host != "127.0.0.1") return UsageError("chatd serves on 127.0.0.1 only, not on " + host);
    // The range has to hold before the port is narrowed to int below: 65535 passes and 65536 does
    // not.
    const auto port = tools::CommandLine::WholeNumberOf(given.listen.substr(colon + 1), 0, 65535);
    if (!port)
        return UsageError("--listen needs a port from 1 to 65535, or 0 for any free one, not " +
                          given.listen.substr(colon + 1));
    if (given.productId.empty()) return UsageError("--product-id is required");
    if (given.productKey.empty())
        return UsageError(std::string("--product-key (or ") + kKeyVariable + ") is required");
    if (app->count("--log-key") && given.logKey.empty()) return UsageError("--log-key needs a key");

    line.options.http.host = host;
    line.options.http.port = static_cast<int>(*port);
    line.options.product.id = given.productId;
    line.options.product.key = given.productKey;
    // Without --log-key the default in the HTTP options stays in place.
    if (!given.logKey.empty()) line.options.http.logUploadSignKey = given.logKey;
    line.joinNeedsRoom = given.joinNeedsRoom;
    return line;
}

std::string ChatdCommandLine::Usage() {
    Given given;
    return App(given)->help();
}

}  // namespace vorn::chatd
