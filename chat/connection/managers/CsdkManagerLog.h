#pragma once

#include <any>
#include <string>
#include <string_view>

#include "chat/foundation/codes/CsdkChatCode.h"

namespace google::protobuf {
class Message;
}

namespace vorn::chat {

// The numbered TRACK lines of the service managers: a request and its reply share a number in
// square brackets. Texts are built only while SDK logging is on; a protocol message prints as
// its JSON form with every secret field masked.
class CsdkManagerLog {
public:
    // "[N]++++++ name=> arg:" request " |uri:" url
    static void Request(int number, std::string_view name, const google::protobuf::Message& request,
                        const std::string& url);
    // "[N]------ name=> code:{0} | msg:{1} |resp:{2} | extra:{3}"
    static void Reply(int number, std::string_view name, CsdkChatCode code, const std::string& msg,
                      const google::protobuf::Message* resp, const std::any& extra);

    // The text form of a message, or the empty text without one.
    static std::string Text(const google::protobuf::Message* message);
    // The caller's extra object as text: a text as itself, anything else as the empty text.
    static std::string ExtraText(const std::any& extra);
};

}  // namespace vorn::chat
