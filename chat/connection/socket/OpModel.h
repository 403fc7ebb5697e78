#pragma once

#include <google/protobuf/message.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/connection/socket/CsdkSocketModelHost.h"
#include "chat/connection/socket/IVImMsg.h"
#include "chat/foundation/codes/CsdkChatCode.h"

namespace vorn::chat {

// A request on the realtime connection: it knows its op and reply op, builds its body (a
// protobuf message, or its own JSON text sent encrypted) and handles its reply. Models are
// made with std::make_shared: the handler they register keeps them alive until their reply.
class OpModel : public IVImMsg, public std::enable_shared_from_this<OpModel> {
public:
    int32_t Tid() const override { return tid_; }
    int32_t Seq() const override { return seq_; }
    void Seq(int32_t seq) { seq_ = seq; }
    int32_t OpType() const override { return opType_; }
    int32_t RepType() const override { return repType_; }
    const std::optional<std::vector<uint8_t>>& Data() const override { return data_; }

    virtual int32_t OpCode() const = 0;
    virtual int32_t RepCode() const = 0;
    // False: the op may only be sent once the socket login passed.
    virtual bool IsNoAuthOp() const { return false; }
    // The model's reply handler; none by default.
    virtual VImMsgHandler OnVImMsg() { return {}; }
    // The protobuf body; none: the model is sent as its encrypted JSON text.
    virtual std::unique_ptr<google::protobuf::Message> OnPbUp() const { return nullptr; }
    // The JSON text of the model's own keys; none: no body.
    virtual std::optional<std::string> ToJsonText() const { return std::nullopt; }

    // Sends with this sequence number: checked on the calling thread, registered and written
    // on the SDK worker. A request that may not go yet, or whose body cannot be built, is told
    // through OnSendFailed and sends nothing.
    void Send(int32_t seq);
    // Post back Success or Fail, then take this model's handler out of the reply's key.
    void ImMsgPostBackSuccess(const IVImMsg& message, const VImMsgPostBack& postBack);
    void ImMsgPostBackFail(const IVImMsg& message, const VImMsgPostBack& postBack);

protected:
    OpModel() = default;

    // A request that was not sent: -92 before the socket login passed, -99 when its body could
    // not be built, or the socket manager's refusal; or one whose connection ended before its
    // reply (-195). Models with a caller answer it here; by default nothing more happens.
    virtual void OnSendFailed(CsdkChatCode code, const std::string& message);

    // A handler bound to this model's member function; its identity is the model, so the
    // same binding made again removes it.
    template <class Self>
    VImMsgHandler BindReply(void (Self::*method)(const VImMsgPtr&, const VImMsgPostBack&)) {
        auto self = std::static_pointer_cast<Self>(shared_from_this());
        return VImMsgHandler(this, "OnVImMsg",
                             [self, method](const VImMsgPtr& m, const VImMsgPostBack& p) {
                                 ((*self).*method)(m, p);
                             });
    }

    int32_t tid_ = 0;
    int32_t seq_ = 0;
    int32_t opType_ = 0;
    int32_t repType_ = 0;
    std::optional<std::vector<uint8_t>> data_;

private:
    void SendSteps(const std::shared_ptr<CsdkSocketModelHost>& host);
    void RemoveOwnHandler(const IVImMsg& message);
};

}  // namespace vorn::chat
