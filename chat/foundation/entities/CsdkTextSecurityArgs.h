#pragma once

#include <cstdint>
#include <string>

#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// A text check.
struct CsdkTextSecurityArgs {
    std::string _content;
    bool _report = false;
    int32_t _type = 0;
    int32_t _channelID = 0;
    CsdkMap<std::string> extend;
};

// A report of a role. The security manager refuses an empty _context (2001, "_context is
// null") and sends role name, remark and reason only when they are not empty.
struct CsdkAccuseSecurityArgs {
    int32_t _serverID = 0;
    std::string _roleID;
    std::string _roleName;
    int32_t _level = 0;
    int32_t _platform = 0;
    int32_t _vipLevel = 0;
    std::string _context;
    std::string _remark;
    std::string _reason;
};

struct RecordVoiceReq {
    std::string recordedPath;

    explicit RecordVoiceReq(std::string path) : recordedPath(std::move(path)) {}
};

struct AudioPlayInfoReq {
    std::string recordedPath;
};

struct AudioStopInfoReq {
    std::string recordedPath;
};

}  // namespace vorn::chat
