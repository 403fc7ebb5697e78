#pragma once

#include "chat/sdk/voice/room/IVoiceRoom.h"
#include "engine/voice/VoiceEvent.h"

namespace vorn::chat {

// The game's handle on the voice service's real-time rooms. Entering uses the credentials of
// the last voice init (CSDKGMEProduceData), so rooms work once a role login initialised voice.
// While it lives, the room passes every enter-complete and exit-complete event of the service
// to its bound callbacks (also those of rooms entered through another room object); the
// callbacks stay bound until replaced. Main thread only, as the voice service.
class CSDKVoiceRoom : public IVoiceRoom {
public:
    // Subscribes to the service's room events.
    CSDKVoiceRoom();
    // Unsubscribes.
    ~CSDKVoiceRoom() override { Dispose(); }
    CSDKVoiceRoom(const CSDKVoiceRoom&) = delete;
    CSDKVoiceRoom& operator=(const CSDKVoiceRoom&) = delete;

    // 0 once the request is on its way (the outcome comes to the enter callback), else the
    // service's code; 65536 before voice was initialised.
    int EnterRoomAsync(const std::string& roomID) override;
    int ExitRoomAsync() override;
    void BindEnterRoomCompleteCallBack(EnterRoomCompleteCallBack callback) override;
    void BindExitRoomCompleteCallBack(ExitRoomCompleteCallBack callback) override;
    bool IsRoomEntered() override;
    int EnableMic(bool enable) override;
    bool GetMicState() override;
    int EnableSpeaker(bool enable) override;
    bool GetSpeakerState() override;
    int SetMicVolume(int volume) override;
    int GetMicVolume() override;
    int SetSpeakerVolume(int volume) override;
    int GetSpeakerVolume() override;

    void Dispose();

private:
    void OnEnterComplete(int result, const std::string& err);
    void OnExitComplete();

    EnterRoomCompleteCallBack _enterCompleteCallBack;
    ExitRoomCompleteCallBack _exitCompleteCallBack;
    engine::voice::VoiceSubscription enterSubscription_;
    engine::voice::VoiceSubscription exitSubscription_;
};

}  // namespace vorn::chat
