#pragma once

#include <string>

namespace vorn::chatd {

// What the service does to requests of one path instead of answering them properly.
struct ChatdFault {
    enum class Kind {
        Code,         // an APIResult with `code` and `msg`
        AuthExpired,  // an APIResult with 2008
        Status500,    // HTTP 500 without a body
        EmptyBody,    // HTTP 200 without a body
        Garbage,      // HTTP 200 with bytes that are no APIResult
        BadData,      // an APIResult with 2000 whose data is no message of the reply type
        Delay,        // the proper answer, after `delaySeconds` (or when the service stops)
        Reset,        // the connection reset instead of an answer
    };

    Kind kind = Kind::Code;
    int code = 2004;
    std::string msg = "fault hook";
    double delaySeconds = 0;
    // How many requests it applies to; negative: all.
    int times = -1;
};

}  // namespace vorn::chatd
