// Calls into the runtime and the chat SDK's front door through the installed headers and
// libraries, so that a missing header, library or link dependency fails the build or the run.
#include <vorn/chat/sdk/facade/CsdkChat.h>
#include <vorn/chat/sdk/facade/CsdkChatVersion.h>
#include <vorn/runtime/encoding/Base64.h>

#include <cstdio>
#include <string>

int main() {
    if (vorn::runtime::Base64::Encode(std::string_view("vorn")) != "dm9ybg==") return 1;
    auto chat = vorn::chat::CsdkChat::Instance();
    const std::string version = chat->Version();
    chat->Dispose();
    if (version != vorn::chat::CsdkChatVersion::SDKVersionMark) return 1;
    std::printf("vorn consumer: chat SDK %s\n", version.c_str());
    return 0;
}
