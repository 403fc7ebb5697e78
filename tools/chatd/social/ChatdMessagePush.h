#pragma once

namespace vorn::chatd {

class ChatdSocial;
class ChatdRealtimeServer;

// Pushes every new message to the online members of its conversation (op 1005, a message
// package carrying the one message as that member sees it): both users of a single
// conversation, a group's members, a custom channel's writers. The sender's own devices get it
// too. Installed by the service when it has a realtime side.
class ChatdMessagePush {
public:
    static void Install(ChatdSocial& social, ChatdRealtimeServer& realtime);
};

}  // namespace vorn::chatd
