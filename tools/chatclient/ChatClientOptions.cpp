#include "tools/chatclient/ChatClientOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace vorn::tools {
namespace {

constexpr int kUsageError = 2;
// Far beyond any session a person runs, short of what a frame clock could not count.
constexpr double kMaxListenSeconds = 30 * 24 * 3600.0;

Result<ChatClientOptions> UsageError(const std::string& message) {
    return Result<ChatClientOptions>::Fail(kUsageError, message);
}

std::string FolderName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> ChatClientOptions::ProcessEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

Result<ChatClientOptions> ChatClientOptions::Parse(const std::vector<std::string>& args,
                                                   const Environment& environment) {
    ChatClientOptions o;
    struct Setting {
        std::string* field;
        const char* variable;
    };
    const std::map<std::string, Setting> settings = {
        {"--service", {&o.service, "VORN_CHAT_SERVICE"}},
        {"--product-id", {&o.productId, "VORN_CHAT_PRODUCT_ID"}},
        {"--product-key", {&o.productKey, "VORN_CHAT_PRODUCT_KEY"}},
        {"--role", {&o.role, "VORN_CHAT_ROLE"}},
        {"--server", {&o.server, "VORN_CHAT_SERVER"}},
        {"--data-dir", {&o.dataDir, "VORN_CHAT_DATA_DIR"}},
    };
    std::map<std::string, bool> given;
    std::string to;
    bool toHasText = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            o.help = true;
            return o;
        }
        const bool known = settings.count(name) || name == "--to" || name == "--room" ||
                           name == "--say" || name == "--listen";
        if (!known) return UsageError("unknown option " + name);
        if (i + 1 >= args.size()) return UsageError(name + " needs a value");
        const std::string& value = args[++i];
        if (auto s = settings.find(name); s != settings.end()) {
            *s->second.field = value;
            given[name] = true;
        } else if (name == "--to") {
            if (!toHasText) return UsageError("--to " + to + " has no --say after it");
            if (value.empty()) return UsageError("--to needs a role");
            to = value;
            toHasText = false;
        } else if (name == "--room") {
            if (!toHasText) return UsageError("--to " + to + " has no --say after it");
            if (value.empty()) return UsageError("--room needs a room id");
            if (std::find(o.rooms.begin(), o.rooms.end(), value) == o.rooms.end())
                o.rooms.push_back(value);
            to = kRoomPrefix + value;
            toHasText = true;  // a room is joined even with nothing to say in it
        } else if (name == "--say") {
            if (to.empty()) return UsageError("--say needs a --to or --room before it");
            o.sends.push_back({to, value});
            toHasText = true;
        } else {
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 ||
                seconds > kMaxListenSeconds)
                return UsageError("--listen needs a number of seconds, 0 or more");
            o.listenSeconds = seconds;
        }
    }
    if (!toHasText) return UsageError("--to " + to + " has no --say after it");
    for (const auto& [name, setting] : settings) {
        if (given.count(name) || !environment) continue;
        if (auto value = environment(setting.variable)) *setting.field = *value;
    }
    for (const auto& [name, setting] : settings) {
        if (name != "--data-dir" && setting.field->empty())
            return UsageError(name + " (or " + setting.variable + ") is required");
    }
    if (o.service.rfind("http://", 0) != 0 && o.service.rfind("https://", 0) != 0)
        return UsageError("--service needs an http:// or https:// address");
    return o;
}

std::string ChatClientOptions::DefaultDataDir(const std::string& dataRoot, const std::string& role,
                                              const std::string& server) {
    return dataRoot + "/chat-client/" + FolderName(role) + "@" + FolderName(server);
}

std::string ChatClientOptions::Usage() {
    return R"(usage: vorn_chat_client --service URL --product-id ID --product-key KEY
                        --role ROLE --server SERVER [--data-dir DIR]
                        [--to ROLE --say TEXT [--say TEXT ...] ...]
                        [--room ID [--say TEXT ...] ...] [--listen SECONDS]

Signs a game role in to a chat service, joins the --room chat rooms, sends the texts given
with --say to the role of the --to (on the same server) or the room of the --room before
them, stays online --listen seconds printing what it sees,
then signs out. One line per event on standard output: status (of the link), login (with
the uid), sent, message (conversation, sender, text), read (a conversation whose messages were
shown: its read position is kept), unread (a changed count of messages not shown), kicked-off,
error and send-failed (with their codes), signed-out. Control characters in what the service
sends are printed escaped. Ctrl-C or SIGTERM ends the run cleanly (sign-out first).

  --service URL       the chat service's address              VORN_CHAT_SERVICE
  --product-id ID     the product's id                        VORN_CHAT_PRODUCT_ID
  --product-key KEY   the product's key                       VORN_CHAT_PRODUCT_KEY
  --role ROLE         the game role to sign in                VORN_CHAT_ROLE
  --server SERVER     the role's game server                  VORN_CHAT_SERVER
  --data-dir DIR      preferences, logs and device id         VORN_CHAT_DATA_DIR
                      (default: a folder per role and server under the user's data folder)
  --to ROLE           the role the following --say texts go to (repeatable)
  --room ID           a chat room to join after the sign-in; the following --say texts
                      go to it (repeatable)
  --say TEXT          a text to send (repeatable)
  --listen SECONDS    how long to stay online after the sends (default 0)
  --help              this text

An option given on the command line wins over its environment variable. A key given with
--product-key is visible to other local users (in the process list); pass it in
VORN_CHAT_PRODUCT_KEY instead.

Exit status: 0 when everything went through, 1 when the login failed, a send failed or the
role was kicked off, 2 for a wrong command line.
)";
}

}  // namespace vorn::tools
