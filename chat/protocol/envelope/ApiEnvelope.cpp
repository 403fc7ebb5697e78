/*
 * Works through protobuf reflection, so one pair of functions serves every request and reply type
 * without knowing it at compile time.
 */
#include "chat/protocol/envelope/ApiEnvelope.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "client/v2/dto/protocol.pb.h"

namespace vorn::chat {

bool ApiEnvelope::StampBase(google::protobuf::Message& request,
                            const google::protobuf::Message& envelope) {
    using google::protobuf::FieldDescriptor;
    const FieldDescriptor* field = request.GetDescriptor()->FindFieldByNumber(1);
    // The kind is tested before message_type(), which is null for a field that is not a message.
    // The descriptor comparison guards the CopyFrom below, which aborts the process on a different
    // type.
    if (field == nullptr || field->name() != "base" || field->is_repeated() ||
        field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE ||
        field->message_type() != envelope.GetDescriptor()) {
        return false;
    }
    request.GetReflection()->MutableMessage(&request, field)->CopyFrom(envelope);
    return true;
}

bool ApiEnvelope::DecodeData(const zezedu::client::v2::dto::APIResult& result,
                             google::protobuf::Message& reply) {
    reply.Clear();
    if (result.code() != kSuccessCode) {
        return false;
    }
    if (!reply.ParseFromString(result.data())) {
        // A failed parse may already have filled some fields.
        reply.Clear();
        return false;
    }
    return true;
}

}  // namespace vorn::chat
