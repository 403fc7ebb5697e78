#pragma once

#include <memory>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Result.h"
#include "tools/chatd/http/ChatdHttpServer.h"
#include "tools/chatd/realtime/ChatdRealtimeServer.h"
#include "tools/chatd/social/ChatdSocial.h"
#include "tools/chatd/state/ChatdState.h"

namespace vorn::chatd {

struct ChatdOptions {
    ChatdProduct product{"10001", "VornDevKey012345"};
    ChatdHttpOptions http;
    // The realtime side; its product id and clock are the service's.
    bool realtime = true;
    ChatdRealtimeOptions realtimeOptions;
    // Whose wall clock the service reads (the real one when null).
    std::shared_ptr<const engine::Clock> clock;
};

// The development chat service: its state, its HTTP side and its realtime side, whose
// "host:port" the product configuration announces and whose socket login checks the tokens
// the HTTP side's logins issued. Tests start it in-process on port 0; the chatd program
// starts it on a given port.
class Chatd {
public:
    explicit Chatd(ChatdOptions options = {});
    ~Chatd();
    Chatd(const Chatd&) = delete;
    Chatd& operator=(const Chatd&) = delete;

    // The realtime side first (so "/sys/config" can name it), then the HTTP side.
    Result<void> Start();
    void Stop();

    // The service address the client is given: "http://127.0.0.1:PORT".
    std::string HttpUrl() const { return http_.Url(); }
    // What the client's log tracer setting is set to, to reach this service.
    std::string LogTracerHost() const { return http_.Url(); }
    std::string RealtimeAddress() const { return http_.RealtimeAddress(); }
    ChatdState& state() { return state_; }
    ChatdHttpServer& http() { return http_; }
    ChatdSocial& social() { return social_; }
    // Null when the options leave the realtime side out.
    ChatdRealtimeServer* realtime() { return realtime_.get(); }

private:
    ChatdState state_;
    ChatdHttpServer http_;
    ChatdSocial social_;
    std::unique_ptr<ChatdRealtimeServer> realtime_;
    std::string host_;
};

}  // namespace vorn::chatd
