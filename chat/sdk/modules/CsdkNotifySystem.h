#pragma once

namespace vorn::chat {

class CsdkChat;

// The system-notification module of the public set; it offers no operations of its own.
class CsdkNotifySystem {
public:
    explicit CsdkNotifySystem(CsdkChat* chat) : _csdkChat(chat) {}

private:
    [[maybe_unused]] CsdkChat* const _csdkChat;
};

}  // namespace vorn::chat
