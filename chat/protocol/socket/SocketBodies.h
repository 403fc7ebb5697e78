#pragma once

namespace google::protobuf {
class Descriptor;
}

namespace vorn::chat {

// Which protobuf message travels on which op of the realtime connection, for
// the ops whose bodies are protobuf. Reply frames wrap their typed reply in a
// v2 APIResult; pushes carry their message bare.
class SocketBodies {
public:
    static constexpr int ReplyOp(int requestOp) { return requestOp + 1; }

    // Body of a protobuf request op (heartbeat, socket login, room join, room
    // quit); nullptr for every other op.
    static const google::protobuf::Descriptor* RequestBody(int op);

    // Typed reply inside the envelope of a protobuf reply op; nullptr otherwise.
    static const google::protobuf::Descriptor* ReplyData(int replyOp);

    // Bare body of a server push (notify, command, remind, package); nullptr otherwise.
    static const google::protobuf::Descriptor* PushBody(int op);
};

}  // namespace vorn::chat
