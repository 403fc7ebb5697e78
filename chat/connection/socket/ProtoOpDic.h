#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <typeindex>
#include <typeinfo>

#include "engine/core/ThreadSafety.h"
#include "runtime/singleton/VSampleSingleton.h"

namespace vorn::chat {

// The ops for which received frames are accepted at all: a frame with op field p is passed
// on only when p - 1 is here. Entries are only ever added (the first type of an op stays),
// so an op stays accepted for the life of the process. Any thread.
class ProtoOpDic : public runtime::VSampleSingleton<ProtoOpDic> {
public:
    ProtoOpDic() = default;

    // Returns 0.
    int32_t AddProtoOpType(int32_t id, std::type_index type);
    template <class T>
    int32_t AddProtoOpType(int32_t id) {
        return AddProtoOpType(id, std::type_index(typeid(T)));
    }
    std::optional<std::type_index> GetProtoOpTypeByProtoId(int32_t protoId) const;
    bool ContainByOpId(int32_t protoId) const;
    bool ContainByType(std::type_index type) const;

private:
    mutable SharedMutex _locker;
    std::map<int32_t, std::type_index> _protoType GUARDED_BY(_locker);
};

}  // namespace vorn::chat
