#pragma once

#include <string>
#include <string_view>

namespace google::protobuf {
class Message;
}

namespace vorn::chat {

// Text form of protocol messages for log lines: proto3 JSON with the declared
// field names, fields at their defaults left out, and every secret field
// (tokens, auth codes, signatures) replaced by a mask at any depth, so no
// trace line can carry a credential. Bytes fields print as standard base64:
// a serialised reply inside `data` is opaque here, so trace the decoded reply.
class ProtoText {
public:
    static constexpr std::string_view kMask = "***";

    static std::string ToJson(const google::protobuf::Message& message);

    // True for the field names whose values never reach a log in the clear.
    static bool IsSecretField(std::string_view fieldName);
};

}  // namespace vorn::chat
