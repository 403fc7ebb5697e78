/*
 * Joins the shared state, the HTTP side and the optional realtime side into one service, and
 * starts and stops them in order. The realtime address has to reach the HTTP side before that side
 * starts serving.
 */
#include "tools/chatd/Chatd.h"

#include "tools/chatd/social/ChatdMessagePush.h"

namespace vorn::chatd {

Chatd::Chatd(ChatdOptions options)
    : state_(options.product, options.clock),
      http_(state_, options.http),
      social_(state_),
      host_(options.http.host) {
    social_.Install(http_);
    if (!options.realtime) return;
    ChatdRealtimeOptions realtime = options.realtimeOptions;
    realtime.productId = options.product.id;
    realtime.clock = options.clock;
    // The callback keeps this, which holds because Chatd cannot be copied or moved, and state_ is
    // declared before realtime_ and so outlives it.
    realtime_ = std::make_unique<ChatdRealtimeServer>(
        realtime, [this](std::string_view productId, std::string_view token) {
            std::optional<RealtimeLogin> login;
            if (auto found = state_.FindLogin(productId, token))
                login = RealtimeLogin{found->uid, found->serverId, found->roleId};
            return login;
        });
    ChatdMessagePush::Install(social_, *realtime_);
}

Chatd::~Chatd() {
    Stop();
}

Result<void> Chatd::Start() {
    if (realtime_) {
        auto address = realtime_->Start(host_, 0);
        if (!address) return std::move(address).error();
        http_.SetRealtimeAddress(*address);
    } else if (http_.RealtimeAddress().empty()) {
        // No realtime side in this run: the node names a port where nothing listens.
        http_.SetRealtimeAddress(host_ + ":1");
    }
    auto port = http_.Start();
    if (!port) return std::move(port).error();
    return Ok();
}

void Chatd::Stop() {
    // The destructor comes here too, so this can run after an explicit Stop or without any Start.
    http_.Stop();
    if (realtime_) realtime_->Stop();
}

}  // namespace vorn::chatd
