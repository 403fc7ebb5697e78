/*
 * Turns the chat client's arguments and environment into a ChatClientOptions, or into a failure
 * carrying the usage error code. Parse first lets the command-line library collect the values,
 * then walks the options in the order given to pair each text with its target. Only after that
 * does it fill settings that were not given from the environment, and it checks required values,
 * the service address and the role last, since any of them may have come from there.
 * DefaultDataDir builds a folder path per role and server, and Usage holds the help text.
 */
#include "tools/chatclient/ChatClientOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vorn::tools {
namespace {

constexpr int kUsageError = CommandLine::kUsageError;
// Far beyond any session a person runs, short of what a frame clock could not count.
constexpr double kMaxListenSeconds = 30 * 24 * 3600.0;

// Gives each failure found here the same code that Parse hands to CommandLine::Parse, so a caller
// sees one code for a wrong command line whichever step rejected it.
Result<ChatClientOptions> UsageError(const std::string& message) {
    return Result<ChatClientOptions>::Fail(kUsageError, message);
}

// Keeps ASCII letters, digits, '-' and '_' and writes any other byte as '%' and two hex digits.
// '%' itself becomes %25, so two different names never give the same text, and '/' and '.' cannot
// act as path parts.
std::string FolderName(const std::string& name) {
    std::string out;
    // The byte must be unsigned: a negative char would be widened and print as more than two hex
    // digits. A UTF-8 é gives %C3%A9.
    for (unsigned char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            // Room for '%', two digits and the closing null.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// What is wrong with the service's address, if anything: it needs a host, and a port it names
// is from 1 to 65535.
std::optional<std::string> AddressProblem(const std::string& service) {
    const size_t scheme = service.find("://");
    if (scheme == std::string::npos ||
        (service.substr(0, scheme) != "http" && service.substr(0, scheme) != "https"))
        return "--service needs an http:// or https:// address";
    std::string authority = service.substr(scheme + 3);
    // The path, query and fragment go first, so that an '@' or ':' in them is not taken for part
    // of the host. With none of them, find_first_of gives npos and the whole text stays.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    authority = authority.substr(authority.rfind('@') + 1);  // npos + 1 is 0
    const size_t colon = authority.rfind(':');
    // A last colon with a ']' after it lies inside an IPv6 address: [::1] has no port, while
    // [::1]:8080 has port 8080.
    const bool hasPort =
        colon != std::string::npos && authority.find(']', colon) == std::string::npos;
    if ((hasPort ? colon : authority.size()) == 0) return "--service needs a host";
    const std::string port = hasPort ? authority.substr(colon + 1) : "";
    if (hasPort && !CommandLine::WholeNumberOf(port, 1, 65535))
        return "--service: the port needs a whole number from 1 to 65535, not " +
               (port.empty() ? std::string("nothing") : port);
    return std::nullopt;
}

}  // namespace

Result<ChatClientOptions> ChatClientOptions::Parse(const std::vector<std::string>& args,
                                                   const CommandLine::Environment& environment) {
    ChatClientOptions o;
    // One row per setting that can also come from the environment. field points into o and is
    // written both by the library and by the environment loop below, so o must stay where it is
    // until both are done.
    struct Setting {
        const char* name;
        std::string* field;
        const char* variable;
        CLI::Option* option = nullptr;
    };
    std::vector<Setting> settings = {
        {"--service", &o.service, "VORN_CHAT_SERVICE"},
        {"--product-id", &o.productId, "VORN_CHAT_PRODUCT_ID"},
        {"--product-key", &o.productKey, "VORN_CHAT_PRODUCT_KEY"},
        {"--role", &o.role, "VORN_CHAT_ROLE"},
        {"--server", &o.server, "VORN_CHAT_SERVER"},
        {"--data-dir", &o.dataDir, "VORN_CHAT_DATA_DIR"},
    };
    auto app = CommandLine::MakeApp("", "vorn_chat_client");
    for (auto& setting : settings) setting.option = app->add_option(setting.name, *setting.field);
    // Each --to, --room and --say takes one value; their order says which text goes where.
    std::vector<std::string> tos, rooms, says;
    // Without extra arguments, one appearance of an option takes exactly one value. The walk below
    // relies on this: the nth appearance of an option in the parse order belongs to the nth entry
    // of its vector.
    const auto each = [&](const char* name, std::vector<std::string>& values, const char* type) {
        return app->add_option(name, values)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->allow_extra_args(false)
            ->type_name(type);
    };
    auto* toOption = each("--to", tos, "ROLE");
    auto* roomOption = each("--room", rooms, "ID");
    auto* sayOption = each("--say", says, "TEXT");
    std::string listen;
    auto* listenOption = app->add_option("--listen", listen)->type_name("SECONDS");
    auto asked = CommandLine::Parse(*app, args, kUsageError);
    if (!asked) return std::move(asked).error();
    // Help returns before any check, so it works with no settings given.
    if (*asked == CommandLine::Asked::Help) {
        o.help = true;
        return o;
    }

    std::string to;
    // False only while a --to waits for its first --say; true at the start because nothing waits
    // yet.
    bool toHasText = true;
    size_t nextTo = 0, nextRoom = 0, nextSay = 0;
    // For --to a --say x --say y --room r --say z, the sends become x and y to a, then z to
    // kRoomPrefix + r.
    for (const CLI::Option* given : app->parse_order()) {
        if (given == toOption) {
            if (!toHasText) return UsageError("--to " + to + " has no --say after it");
            to = tos.at(nextTo++);
            if (to.empty()) return UsageError("--to needs a role");
            toHasText = false;
        } else if (given == roomOption) {
            if (!toHasText) return UsageError("--to " + to + " has no --say after it");
            const std::string& room = rooms.at(nextRoom++);
            if (room.empty()) return UsageError("--room needs a room id");
            // A room named again is listed once but still becomes the current target, so later
            // texts can return to it.
            if (std::find(o.rooms.begin(), o.rooms.end(), room) == o.rooms.end())
                o.rooms.push_back(room);
            // The prefix tells a room from a role of the same name in the list of sends.
            to = kRoomPrefix + room;
            toHasText = true;  // a room is joined even with nothing to say in it
        } else if (given == sayOption) {
            if (to.empty()) return UsageError("--say needs a --to or --room before it");
            const std::string& text = says.at(nextSay++);
            if (text.empty()) return UsageError("--say needs a text");
            o.sends.push_back({to, text});
            toHasText = true;
        }
    }
    // The loop notices a --to without text only at the next --to or --room, so the last one is
    // checked here.
    if (!toHasText) return UsageError("--to " + to + " has no --say after it");
    if (listenOption->count()) {
        char* end = nullptr;
        const double seconds = std::strtod(listen.c_str(), &end);
        // Each test catches something strtod lets through: an empty text ends at its null like a
        // valid one, "5s" stops at the 's', and "inf" and "nan" parse as numbers. NaN would also
        // pass both range comparisons.
        if (listen.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 ||
            seconds > kMaxListenSeconds)
            return UsageError("--listen needs a number of seconds, 0 or more");
        o.listenSeconds = seconds;
    }
    for (const auto& setting : settings) {
        // An option given with an empty value still counts as given, so the environment does not
        // replace it and a required one then fails below.
        if (setting.option->count() || !environment) continue;
        if (auto value = environment(setting.variable)) *setting.field = *value;
    }
    for (const auto& setting : settings) {
        // The data folder alone may stay empty.
        if (setting.field != &o.dataDir && setting.field->empty())
            return UsageError(std::string(setting.name) + " (or " + setting.variable +
                              ") is required");
    }
    if (auto problem = AddressProblem(o.service)) return UsageError(*problem);
    // Looks at the --to values only, so a room whose id equals the role's name is allowed.
    if (std::find(tos.begin(), tos.end(), o.role) != tos.end())
        return UsageError("--to " + o.role + " is the role itself: a text to oneself is not sent");
    return o;
}

// Role "a b" on server "s1" gives <dataRoot>/chat-client/a%20b@s1. FolderName escapes '@', so the
// one between the parts is always the separator. A change to this form would make existing
// folders, with their read records, no longer be found.
std::string ChatClientOptions::DefaultDataDir(const std::string& dataRoot, const std::string& role,
                                              const std::string& server) {
    return dataRoot + "/chat-client/" + FolderName(role) + "@" + FolderName(server);
}

// Written by hand, apart from the option table in Parse: an option, variable name or default
// changed there must be changed here too.
std::string ChatClientOptions::Usage() {
    return R"(usage: vorn_chat_client --service URL --product-id ID --product-key KEY
                        --role ROLE --server SERVER [--data-dir DIR]
                        [--to ROLE --say TEXT [--say TEXT ...] ...]
                        [--room ID [--say TEXT ...] ...] [--listen SECONDS]

Signs a game role in to a chat service, joins the --room chat rooms (making one that does not
exist yet), sends the texts given with --say to the role of the --to (on the same server) or
the room of the --room before them, stays online --listen seconds printing what it sees, then
signs out. One line per event on standard output: status (of the link), login (with the
uid), login-failed (with the code and the transport's reason), link-lost (the link to the
service broke) and link-failed (an attempt to link failed; both name the service and the
reason), joined or created (a room), sent, message (conversation, sender, text), unread (a
changed count of messages not shown yet), read (a conversation whose messages were shown:
its read position is kept), caught-up (what came while the role was away is shown),
kicked-off, error and send-failed (with their codes), interrupted (a text not sent before
Ctrl-C or SIGTERM), signed-out. Each message is shown once, oldest first, however it came:
pushed, or fetched from the history after the sign-in or a reconnect, also in a conversation
that was new to the role (its data folder keeps the conversations it has read and the time of
its first sign-in there: a first run shows no old history). Control characters in what the
service sends are printed escaped. Ctrl-C or SIGTERM ends the run cleanly (sign-out first).

  --service URL       the chat service's address              VORN_CHAT_SERVICE
  --product-id ID     the product's id                        VORN_CHAT_PRODUCT_ID
  --product-key KEY   the product's key                       VORN_CHAT_PRODUCT_KEY
  --role ROLE         the game role to sign in                VORN_CHAT_ROLE
  --server SERVER     the role's game server                  VORN_CHAT_SERVER
  --data-dir DIR      preferences, logs, device id and what   VORN_CHAT_DATA_DIR
                      was read (default: a folder per role and server under the user's
                      data folder)
  --to ROLE           the role the following --say texts go to (repeatable)
  --room ID           a chat room to join after the sign-in; the following --say texts
                      go to it (repeatable)
  --say TEXT          a text to send (repeatable)
  --listen SECONDS    how long to stay online after the sends (default 0)
  --help              this text

Values go after the option or after "=" (--role=r1). An option given on the command line wins
over its environment variable. A key given with --product-key is visible to other local users
(in the process list); pass it in VORN_CHAT_PRODUCT_KEY instead.

Exit status: 0 when everything went through, 1 when the login, a send or a history pull
failed, a text was not sent before an interrupt, the role was kicked off, or the run ended
with its link to the service broken, 2 for a wrong command line.
)";
}

}  // namespace vorn::tools
