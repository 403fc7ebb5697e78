#pragma once

#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "tools/chatd/Chatd.h"
#include "tools/commandline/CommandLine.h"

namespace vorn::chatd {

// The chatd program's command line (see Usage); the product key may come from the
// environment instead, out of the process list. Plain data; any thread.
struct ChatdCommandLine {
    static constexpr const char* kKeyVariable = "VORN_CHAT_PRODUCT_KEY";

    ChatdOptions options;
    // --join-needs-room: a join of a missing room is refused (2006) instead of making it.
    bool joinNeedsRoom = false;
    bool help = false;

    // A wrong command line fails with code 2 and says what is wrong; --help answers with help
    // set and nothing else checked.
    static Result<ChatdCommandLine> Parse(const std::vector<std::string>& args,
                                          const tools::CommandLine::Environment& environment);
    static std::string Usage();
};

}  // namespace vorn::chatd
