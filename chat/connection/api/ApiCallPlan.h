#pragma once

#include <functional>
#include <memory>
#include <string>

#include "chat/connection/api/ApiFlavour.h"
#include "chat/foundation/codes/CsdkChatCode.h"

namespace google::protobuf {
class Message;
}

namespace vorn::chat {

// One request of the HTTP API layer as its entry points hand it over: what to post, how to
// read the reply and whom to answer. The answer gets the code, the text, the reply (only on
// 2000) and the request as it was posted; it is called exactly once.
struct ApiCallPlan {
    using Answer = std::function<void(CsdkChatCode, std::string,
                                      std::shared_ptr<google::protobuf::Message> resp,
                                      std::shared_ptr<google::protobuf::Message> req)>;

    ApiFlavour flavour = ApiFlavour::V2;
    std::string url;
    std::string mark;
    std::string contentType;
    std::string accept;
    std::shared_ptr<google::protobuf::Message> request;
    // An instance of the reply type; each reply is decoded into a new one of its kind.
    const google::protobuf::Message* replyPrototype = nullptr;
    // ApiFlavour::V2ServerOverride only.
    bool isOvrrideBaseServer = false;
    std::string ovrrideServer;
    Answer answer;
};

}  // namespace vorn::chat
