#pragma once

#include <string>

#include "chat/foundation/events/Delegate.h"

namespace vorn::chat {

using EnterRoomCompleteCallBack = Delegate<int, std::string>;  // result, errStr
using ExitRoomCompleteCallBack = Delegate<>;
// Offered to the game; the room does not call it.
using VoiceCallBack = Delegate<int, std::string>;

// A real-time voice room of the voice service, with the microphone and the speaker in it.
class IVoiceRoom {
public:
    virtual ~IVoiceRoom() = default;
    virtual int EnterRoomAsync(const std::string& roomID) = 0;
    virtual int ExitRoomAsync() = 0;
    virtual void BindEnterRoomCompleteCallBack(EnterRoomCompleteCallBack callback) = 0;
    virtual void BindExitRoomCompleteCallBack(ExitRoomCompleteCallBack callback) = 0;
    virtual bool IsRoomEntered() = 0;
    virtual int EnableMic(bool enable) = 0;
    virtual bool GetMicState() = 0;
    virtual int EnableSpeaker(bool enable) = 0;
    virtual bool GetSpeakerState() = 0;
    virtual int SetMicVolume(int volume) = 0;
    virtual int GetMicVolume() = 0;
    virtual int SetSpeakerVolume(int volume) = 0;
    virtual int GetSpeakerVolume() = 0;
};

}  // namespace vorn::chat
