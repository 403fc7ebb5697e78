#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn::chat {

// An outgoing frame before it is written: version, op, sequence number, product id and body.
struct VImMsgProto {
    int32_t Ver = 0;
    int32_t Op = 0;
    int32_t Seq = 0;
    std::string PCode;
    std::optional<std::vector<uint8_t>> Body;

    VImMsgProto() = default;
    VImMsgProto(int32_t ver, int32_t op, int32_t seq, std::string pCode)
        : Ver(ver), Op(op), Seq(seq), PCode(std::move(pCode)) {}
    VImMsgProto(int32_t ver, int32_t op, int32_t seq, std::string pCode,
                std::optional<std::vector<uint8_t>> body)
        : Ver(ver), Op(op), Seq(seq), PCode(std::move(pCode)), Body(std::move(body)) {}
};

}  // namespace vorn::chat
