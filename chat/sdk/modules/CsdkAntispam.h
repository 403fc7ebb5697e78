#pragma once

namespace vorn::chat {

class CsdkChat;

// The blocked-sender module of the public set; it offers no operations of its own.
class CsdkAntispam {
public:
    explicit CsdkAntispam(CsdkChat* chat) : _csdkChat(chat) {}

private:
    [[maybe_unused]] CsdkChat* const _csdkChat;
};

}  // namespace vorn::chat
