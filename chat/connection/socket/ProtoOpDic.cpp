/*
 * Keeps a shared table from op to model type under a reader-writer lock, filled by OpModel before
 * each frame is written.
 */
#include "chat/connection/socket/ProtoOpDic.h"

#include <algorithm>

namespace vorn::chat {

int32_t ProtoOpDic::AddProtoOpType(int32_t id, std::type_index type) {
    WriterLock lock(_locker);
    // A repeated op leaves the table unchanged, so sending a model again is harmless here.
    _protoType.try_emplace(id, type);
    return 0;
}

std::optional<std::type_index> ProtoOpDic::GetProtoOpTypeByProtoId(int32_t protoId) const {
    ReaderLock lock(_locker);
    auto it = _protoType.find(protoId);
    if (it == _protoType.end()) return std::nullopt;
    return it->second;
}

bool ProtoOpDic::ContainByOpId(int32_t protoId) const {
    ReaderLock lock(_locker);
    return _protoType.count(protoId) != 0;
}

bool ProtoOpDic::ContainByType(std::type_index type) const {
    ReaderLock lock(_locker);
    // Types are not indexed, so this walks the entries.
    return std::any_of(_protoType.begin(), _protoType.end(),
                       [&](const auto& entry) { return entry.second == type; });
}

}  // namespace vorn::chat
