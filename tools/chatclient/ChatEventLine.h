#pragma once

#include <string>
#include <string_view>

namespace vorn::tools {

// One output line of the chat client: an event name, then " key=value" fields. A value made
// only of letters, digits and . _ : @ / - is written as it is; any other value (an empty one
// too) is written in double quotes with \" and \\ escaped, control characters (C0, DEL and
// the C1 range) as \n, \r, \t or \xNN / \u00NN, and bytes that are not UTF-8 as \xNN, so
// nothing a service sends can move the cursor, end the line or restyle the terminal.
// Value type; any thread.
class ChatEventLine {
public:
    explicit ChatEventLine(std::string_view event) : line_(event) {}

    ChatEventLine& Field(std::string_view key, std::string_view value);
    ChatEventLine& Field(std::string_view key, long long value);
    const std::string& Text() const { return line_; }

    // A value as Field writes it.
    static std::string Value(std::string_view text);

private:
    std::string line_;
};

}  // namespace vorn::tools
