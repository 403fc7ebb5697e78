#pragma once

#include <google/protobuf/map.h>
#include <google/protobuf/struct.pb.h>

#include <string>

#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// Game values to protobuf's dynamic values, for callers that fill a Struct-typed field.
class ProtobufConvertTool {
public:
    // Each entry in the map's order, converted by GetValue.
    static google::protobuf::Map<std::string, google::protobuf::Value> DictToPbMap(
        const CsdkMap<CsdkObject>& map);
    // A floating number gives a number value, a text a string value, a boolean a bool value;
    // anything else (null, integers, lists, objects) a null value.
    static google::protobuf::Value GetValue(const CsdkObject& value);
};

}  // namespace vorn::chat
