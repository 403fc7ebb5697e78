#pragma once

#include <google/protobuf/message.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Result.h"

namespace vorn::chatd {

// Who a socket login token stands for.
struct RealtimeLogin {
    std::string uid;
    std::string serverId;
    std::string roleId;
};

// The realtime side's view of the service's logins: the login a token of this product
// stands for, or nothing.
using RealtimeTokenCheck =
    std::function<std::optional<RealtimeLogin>(std::string_view productId, std::string_view token)>;

struct ChatdRealtimeOptions {
    std::string productId = "10001";
    // Largest frame a client may send; a longer one closes its connection.
    size_t maxFrameBytes = 1 << 20;
    // The heartbeat interval the login reply announces, in seconds.
    int32_t heartbeatSeconds = 8;
    // Whose wall clock the heartbeat answers read (the real one when null).
    std::shared_ptr<const engine::Clock> clock;
};

// How a server frame is written: version 0, or version 2 with the options word (bit 0: the
// body is gzip). By default a connection whose login asked for compression gets version-2
// gzip frames, any other version 0.
enum class RealtimeFrameForm { Negotiated, Plain, Version2, Version2Gzip };

// What a test can see of the realtime side. Counts only grow.
struct RealtimeStats {
    size_t accepted = 0;
    size_t open = 0;
    size_t authenticated = 0;
    size_t loginsRefused = 0;
    size_t badFrames = 0;  // client frames that broke the rules; their connection was closed
    size_t repliesHeld = 0;
    std::map<int32_t, size_t> framesByOp;
    std::map<std::string, std::vector<std::string>> roomsByUid;
};

// The realtime TCP side of the development chat service, written as a server from the wire
// facts: 26-byte big-endian frames, the socket login (op 7, its token checked against the
// service's logins), heartbeats (op 2), room join and quit (18, 20), and pushes 1000, 1002,
// 1003 and 1005 on demand. It checks what a server must: the frame header (total and header
// length, version 0, the product id field, a size limit), the login before any other op, and
// the body of every op it serves; a client that breaks a frame rule is disconnected.
//
// Threads: one I/O thread owns every connection; calls from other threads are posted to it.
// Stats and waiting are safe from any thread.
class ChatdRealtimeServer {
public:
    ChatdRealtimeServer(ChatdRealtimeOptions options, RealtimeTokenCheck tokens);
    ~ChatdRealtimeServer();
    ChatdRealtimeServer(const ChatdRealtimeServer&) = delete;
    ChatdRealtimeServer& operator=(const ChatdRealtimeServer&) = delete;

    // Listens on host:port (port 0: any free port); the "host:port" it listens on.
    Result<std::string> Start(const std::string& host = "127.0.0.1", int port = 0);
    void Stop();
    int Port() const;

    // A push (sequence number 0) to every authenticated connection of the user.
    void Push(const std::string& uid, int32_t op, const google::protobuf::Message& body,
              RealtimeFrameForm form = RealtimeFrameForm::Negotiated);
    // A push to every authenticated member of the room.
    void PushToRoom(const std::string& roomId, int32_t op, const google::protobuf::Message& body,
                    RealtimeFrameForm form = RealtimeFrameForm::Negotiated);
    // Bytes as they are, to every connection of the user (garbage, half frames).
    void SendRaw(const std::string& uid, std::vector<uint8_t> bytes);
    // Closes every connection of the user (all connections when uid is empty).
    void Close(const std::string& uid = {});
    // Every login is refused with this code and text instead of checking its token
    // (nothing: check tokens again).
    void ForceLoginReply(std::optional<std::pair<int32_t, std::string>> reply);

    // Fault hooks for the client's connection rules.
    // The kick-off command (op 1002, "VTC:KickOff") to the user.
    void KickOff(const std::string& uid);
    // A half-open link: the user's open connections still read frames but write nothing
    // more (no replies, no pushes) until set back; connections made later answer.
    void SetSilent(const std::string& uid, bool silent);
    // count copies of the push to the user, in one write.
    void Flood(const std::string& uid, int32_t op, const google::protobuf::Message& body,
               size_t count);
    // While holding, replies (not pushes) are kept instead of written.
    void HoldReplies(bool hold);
    // Writes the user's oldest held replies (at most count), in the order they were held, to
    // the user's connections open now (a late answer, possibly on a newer connection), and
    // forgets them.
    void ReleaseHeldReplies(const std::string& uid, size_t count = SIZE_MAX);

    RealtimeStats Stats() const;
    // Waits until the stats satisfy ready; false when the time ran out.
    bool WaitFor(const std::function<bool(const RealtimeStats&)>& ready,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    class Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace vorn::chatd
