#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chat/connection/socket/BizModel.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// A friend, group or room request on the realtime connection. Each request answers exactly
// once, through its own slot or event: with its reply, or, when no reply can come, with the
// code of the failure (-92 before the socket login passed, -99 for a body that cannot be
// encrypted, -196 without a connection, -195 when the connection ended first). Models are
// made with std::make_shared and their fields set before Send.
class CsdkSocketOpModel : public BizModel {
public:
    bool Answered() const { return answered_.load(); }

protected:
    // True only for the first answer.
    bool TakeAnswer() { return !answered_.exchange(true); }
    void OnSendFailed(CsdkChatCode code, const std::string& text) final;
    // A request that got no reply: the model's slot or event with the code and no data.
    virtual void Answer(CsdkChatCode code, const std::string& msg) = 0;

    // The JSON body of a model's own keys.
    template <class Self>
    static std::optional<std::string> JsonOf(const Self& self) {
        return CsdkJsonMapper::ToJson(self);
    }
    // Runs on the main thread at its next drain.
    static void OnMainThread(std::function<void()> job);
    // The mapped code and text of a JSON reply without data (-194 for another reply op).
    std::pair<CsdkChatCode, std::string> ReadReply(const IVImMsg& message) const;

private:
    std::atomic<bool> answered_{false};
};

}  // namespace vorn::chat
