#pragma once

namespace vorn::chat {

// The translation plug-in's registration over the engine's translation stand-in: Init puts
// its handler into CsdkIliveDataInitDp; each request is answered once through its done
// callback on the main thread (2000 and the text, or -99 and the service's reason).
class CsdkIliveDataAgency {
public:
    static void Init();
    static void Uninit();
};

}  // namespace vorn::chat
