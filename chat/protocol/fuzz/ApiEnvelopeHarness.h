#pragma once

// The protobuf reply envelope under arbitrary reply bytes: typed data is given only for a
// success code, and a refused reply leaves the caller's record at its defaults. Used by the
// fuzz target and, over the committed corpus, by an ordinary test.

#include <cstdint>
#include <span>
#include <string>

#include "chat/protocol/envelope/ApiEnvelope.h"
#include "client/v2/dto/message/model/message_model.pb.h"
#include "client/v2/dto/protocol.pb.h"

namespace vorn::chat::fuzz {

template <class Reply>
std::string CheckDecode(const zezedu::client::v2::dto::APIResult& result) {
    Reply reply;
    reply.set_sessionid("left over");  // a refused reply must not keep what was there
    const bool decoded = ApiEnvelope::DecodeData(result, reply);
    if (decoded && result.code() != ApiEnvelope::kSuccessCode) return "data without success";
    if (!decoded && reply.ByteSizeLong() != 0) return "a refused reply kept data";
    return {};
}

inline std::string RunApiEnvelopeHarness(std::span<const uint8_t> bytes) {
    zezedu::client::v2::dto::APIResult result;
    if (!result.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return {};
    for (auto fault : {CheckDecode<zezedu::client::v2::dto::message::model::MessagePackage>(result),
                       CheckDecode<zezedu::client::v2::dto::message::model::UserSession>(result)})
        if (!fault.empty()) return fault;
    return {};
}

}  // namespace vorn::chat::fuzz
