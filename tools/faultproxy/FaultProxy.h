#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Result.h"

namespace vorn::faultproxy {

// How a link the proxy ends goes down.
enum class LinkEnd {
    Close,  // an orderly close (FIN) to both sides
    Reset,  // a reset (RST) to both sides
};

// The faults applied to what the proxy forwards. Each one can be changed while the proxy
// runs; a change applies to every link from the next bytes on.
struct FaultSettings {
    // Each chunk read is written on no earlier than this long after it arrived.
    std::chrono::milliseconds latency{0};
    // Writes go out in pieces of at most this many bytes (0: as they were read).
    size_t sliceBytes = 0;
    // Bytes per second per link and direction (0: no limit), written in pieces of 20 ms.
    uint64_t bytesPerSecond = 0;
    // Links keep their connections but forward nothing more, not even a close; a link that
    // went half-open stays so, links made after the setting is cleared work again.
    bool halfOpen = false;
    // A link ends once it forwarded this many bytes from the target to the client (counted
    // per link from its start), the last piece cut to fit.
    std::optional<uint64_t> cutAfterBytes;
    LinkEnd cutEnd = LinkEnd::Close;
};

struct FaultProxyStats {
    uint64_t accepted = 0;      // client connections taken
    uint64_t open = 0;          // links open now
    uint64_t toTarget = 0;      // bytes forwarded client to target, every link
    uint64_t toClient = 0;      // bytes forwarded target to client, every link
    uint64_t writes = 0;        // writes to either side (a sliced chunk takes several)
    uint64_t dropped = 0;       // bytes a half-open link read and did not forward
    uint64_t cuts = 0;          // links ended by cutAfterBytes
    uint64_t resets = 0;        // links ended with a reset, by EndLinks, a cut or a peer
    uint64_t targetFailed = 0;  // client connections whose target could not be reached
};

// A TCP proxy on 127.0.0.1 between a client under test and its peer (the target), which
// applies the faults of its settings to the bytes it forwards: latency, small writes, a
// bandwidth limit, half-open links, a cut after some bytes and resets. Every connection it
// accepts becomes a link with a connection of its own to the target.
//
// All socket work runs on the proxy's own thread; every method may be called from any thread.
class FaultProxy {
public:
    FaultProxy(std::string targetHost, int targetPort, FaultSettings settings = {});
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    // Listens on 127.0.0.1 (port 0: any free port).
    Result<void> Start(int port = 0);
    void Stop();
    int Port() const;

    FaultSettings Settings() const;
    void SetSettings(FaultSettings settings);

    // Ends every open link now, the way given.
    void EndLinks(LinkEnd end);
    // Every open link goes half-open now (as the setting does); later links are not touched.
    void HalfOpenLinks();
    FaultProxyStats Stats() const;

private:
    class Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace vorn::faultproxy
