#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "chat/connection/socket/IVImMsg.h"

namespace vorn::chat {

// A received message, made from each cut frame: op = the frame's op field minus 1, reply op
// = the op field. Not changed once queued.
class VImMsgBase : public IVImMsg {
public:
    VImMsgBase(int32_t opType, int32_t repType, int32_t seq);

    int32_t Tid() const override { return tid_; }
    int32_t Seq() const override { return seq_; }
    int32_t OpType() const override { return opType_; }
    int32_t RepType() const override { return repType_; }
    const std::optional<std::vector<uint8_t>>& Data() const override { return data_; }
    void Data(std::optional<std::vector<uint8_t>> data) { data_ = std::move(data); }

private:
    int32_t opType_;
    int32_t repType_;
    int32_t tid_;
    int32_t seq_;
    std::optional<std::vector<uint8_t>> data_;
};

}  // namespace vorn::chat
