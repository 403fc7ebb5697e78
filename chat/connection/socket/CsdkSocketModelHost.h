#pragma once

#include <functional>
#include <memory>
#include <string>

#include "chat/connection/socket/IVImMsg.h"
#include "chat/foundation/codes/CsdkChatCode.h"
#include "engine/core/Result.h"

namespace google::protobuf {
class Message;
}

namespace vorn::chat {

class OpModel;

// What the socket request models need of the socket manager (its handler table, its frame
// writer, its debug switch) and of the connection configuration (the passed-auth flag, the
// token, the send-debug and compression switches). The socket manager registers the one in
// use; models sent while none is registered are told so and send nothing.
class CsdkSocketModelHost {
public:
    virtual ~CsdkSocketModelHost() = default;

    virtual bool IsPassAuth() const = 0;
    virtual void SetPassAuth(bool passed) = 0;
    // Clears the token and the passed-auth flag.
    virtual void ClearToken() = 0;
    virtual bool IsSendDebug() const = 0;
    virtual bool IsSocketDebug() const = 0;
    virtual bool UseGZip() const = 0;

    virtual void AddHandler(const std::string& key, const VImMsgHandler& handler) = 0;
    // A request's reply handler with what its model is told when the connection ends before
    // the reply came (the socket manager answers -195 then); by default AddHandler.
    virtual void AddRequestHandler(const std::string& key, const VImMsgHandler& handler,
                                   std::function<void(CsdkChatCode, const std::string&)>) {
        AddHandler(key, handler);
    }
    virtual void RemoveHandler(const std::string& key, const VImMsgHandler& handler) = 0;
    // A protobuf frame of the model's op and seq.
    virtual Result<void> SendMsgPb(const IVImMsg& model, const google::protobuf::Message& body) = 0;
    // An encrypted JSON frame of the model; an error when the body cannot be encrypted.
    virtual Result<void> SendImMessage(const OpModel& model) = 0;
    // The single SDK worker thread; by default the runtime's.
    virtual void RunAsync(std::function<void()> job);

    static void SetCurrent(std::shared_ptr<CsdkSocketModelHost> host);
    static std::shared_ptr<CsdkSocketModelHost> Current();
};

}  // namespace vorn::chat
