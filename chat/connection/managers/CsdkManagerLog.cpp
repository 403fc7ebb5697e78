/*
 * Builds the paired request and reply lines that managers write around a service call. Both
 * writers hand LogHelper::LogTrack a lambda, so converting a message to JSON is part of the
 * deferred work, and the reply writer sends its nullable message and its extra value through the
 * two text helpers.
 */
#include "chat/connection/managers/CsdkManagerLog.h"

#include <google/protobuf/message.h>

#include "chat/foundation/logging/LogHelper.h"
#include "chat/protocol/text/ProtoText.h"

namespace vorn::chat {

void CsdkManagerLog::Request(int number, std::string_view name,
                             const google::protobuf::Message& request, const std::string& url) {
    LogHelper::LogTrack([&] {
        return "[" + std::to_string(number) + "]++++++ " + std::string(name) +
               "=> arg:" + ProtoText::ToJson(request) + " |uri:" + url;
    });
}

void CsdkManagerLog::Reply(int number, std::string_view name, CsdkChatCode code,
                           const std::string& msg, const google::protobuf::Message* resp,
                           const std::any& extra) {
    LogHelper::LogTrack([&] {
        return "[" + std::to_string(number) + "]------ " + std::string(name) +
               "=> code:" + ToString(code) + " | msg:" + msg + " |resp:" + Text(resp) +
               " | extra:" + ExtraText(extra);
    });
}

std::string CsdkManagerLog::Text(const google::protobuf::Message* message) {
    return message ? ProtoText::ToJson(*message) : std::string();
}

std::string CsdkManagerLog::ExtraText(const std::any& extra) {
    // The pointer form of any_cast gives null for an empty or differently typed value instead of
    // throwing; a stored const char* is such a type and prints as nothing.
    if (const auto* text = std::any_cast<std::string>(&extra)) return *text;
    return {};
}

}  // namespace vorn::chat
