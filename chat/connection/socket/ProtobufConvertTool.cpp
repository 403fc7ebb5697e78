/*
 * Converts a map of loosely typed values into protobuf's dynamic values, one by one, without
 * descending into lists or objects.
 */
#include "chat/connection/socket/ProtobufConvertTool.h"

namespace vorn::chat {

google::protobuf::Map<std::string, google::protobuf::Value> ProtobufConvertTool::DictToPbMap(
    const CsdkMap<CsdkObject>& map) {
    google::protobuf::Map<std::string, google::protobuf::Value> out;
    for (const auto& [key, value] : map) out[key] = GetValue(value);
    return out;
}

google::protobuf::Value ProtobufConvertTool::GetValue(const CsdkObject& value) {
    google::protobuf::Value out;
    // True only for floating values: 1.5 becomes a number value, while the integer 2 falls through
    // to null.
    if (value.is_number_float()) {
        out.set_number_value(value.get<double>());
    } else if (value.is_string()) {
        out.set_string_value(value.get<std::string>());
    } else if (value.is_boolean()) {
        out.set_bool_value(value.get<bool>());
    } else {
        out.set_null_value(google::protobuf::NULL_VALUE);
    }
    return out;
}

}  // namespace vorn::chat
