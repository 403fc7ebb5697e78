#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "tools/commandline/CommandLine.h"

namespace vorn::tools {

// What one run of the chat client does, from its command line and, for every option the
// command line leaves out, its environment variable. Plain data; any thread.
struct ChatClientOptions {
    std::string service;     // --service, VORN_CHAT_SERVICE
    std::string productId;   // --product-id, VORN_CHAT_PRODUCT_ID
    std::string productKey;  // --product-key, VORN_CHAT_PRODUCT_KEY
    std::string role;        // --role, VORN_CHAT_ROLE
    std::string server;      // --server, VORN_CHAT_SERVER
    std::string dataDir;     // --data-dir, VORN_CHAT_DATA_DIR; else DefaultDataDir
    // Texts to send, in order, each to the role of the --to before it (on the own server) or
    // to the room of the --room before it: `to` is the role, or kRoomPrefix and the room id.
    struct Send {
        std::string to;
        std::string text;
    };
    std::vector<Send> sends;
    // --room: the chat rooms (of kRoomType) joined after the sign-in, in order, each once.
    std::vector<std::string> rooms;
    static constexpr const char* kRoomPrefix = "room:";
    static constexpr const char* kRoomType = "world";
    // How long to stay online after the sends.
    double listenSeconds = 0;
    bool help = false;

    // A usage error has code 2 and says what is wrong; --help answers options with help set.
    static Result<ChatClientOptions> Parse(const std::vector<std::string>& args,
                                           const CommandLine::Environment& environment);
    static std::string Usage();
    // A folder of its own for each role of each server, under the data root (whose default is
    // the user's data folder): <root>/chat-client/<role>@<server>, every character of the
    // names other than letters, digits, '-' and '_' written as %XX, so no name reaches
    // outside the folder or into another role's.
    static std::string DefaultDataDir(const std::string& dataRoot, const std::string& role,
                                      const std::string& server);
};

}  // namespace vorn::tools
