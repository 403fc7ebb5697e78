#pragma once

#include <cstdint>

namespace google::protobuf {
class Message;
}
namespace zezedu::client::v2::dto {
class APIResult;
}

namespace vorn::chat {

// The envelope rules every request and reply shares: the client identity goes
// into field 1 `base`, and a reply's typed data counts only on success.
class ApiEnvelope {
public:
    static constexpr int32_t kSuccessCode = 2000;

    // Makes field 1 `base` of the request equal to the envelope when the request
    // type declares it with the envelope's type, replacing what the caller put
    // there. Types without one (the log upload) and requests of the other
    // generation are left untouched and give false.
    static bool StampBase(google::protobuf::Message& request,
                          const google::protobuf::Message& envelope);

    // Fills `reply` from `data` only when the code is success; an empty `data`
    // gives a reply with every field at its default. False, with `reply` cleared,
    // for any other code and for data that does not parse as the reply type.
    static bool DecodeData(const zezedu::client::v2::dto::APIResult& result,
                           google::protobuf::Message& reply);
};

}  // namespace vorn::chat
