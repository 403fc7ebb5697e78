#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/voice/VoiceEvent.h"
#include "engine/voice/VoicePtt.h"
#include "engine/voice/VoiceSdkOptions.h"

namespace vorn::engine::voice {

enum class VoiceLogLevel { None = 0, Error = 1, Info = 2, Debug = 3, Verbose = 4 };

// Steps whose next outcome a test can script (FailNext): a call step answers the code at
// once, a completion step ("...Complete", StreamingRunning) reports it in its event.
enum class VoiceStep {
    Init,
    StartRecording,
    StopRecording,
    Upload,
    UploadComplete,
    Download,
    DownloadComplete,
    Play,
    PlayComplete,
    SpeechToText,
    StreamingRunning,
    StreamingComplete,
    EnterRoom,
    EnterRoomComplete,
};

// The vendor voice service as the client reaches it: one context per process with voice
// messages (Ptt()), real-time rooms and the audio switches. Completion events are raised only
// from Poll, which the game calls once per frame; nothing runs on threads of its own. Every
// call that answers a code answers 1101 before Init (and after Uninit), 1007 off the engine's
// main thread, and 0 on success. Main thread only: its state has that one owner.
class VoiceSdk : public std::enable_shared_from_this<VoiceSdk> {
public:
    explicit VoiceSdk(VoiceSdkOptions options = {});
    ~VoiceSdk();
    VoiceSdk(const VoiceSdk&) = delete;
    VoiceSdk& operator=(const VoiceSdk&) = delete;

    // The process's context, made with default options on first use.
    static VoiceSdk& Instance();
    // A fresh context in its place (tests, hosts); subscriptions to the old one lapse.
    static void Reset(VoiceSdkOptions options = {});

    // --- context ------------------------------------------------------------------------
    std::string GetVersion() const { return options_.version; }
    void SetLogLevel(VoiceLogLevel write, VoiceLogLevel print);
    void SetAppVersion(const std::string& version) { appVersion_ = version; }
    // The folder of the service's own log file ("voice.log").
    void SetLogPath(const std::string& folder) { logPath_ = folder; }
    // App id in decimal digits, open id not empty: 1004 otherwise; 1003 when initialised.
    int Init(const std::string& appId, const std::string& openId);
    void SetRegion(const std::string& region) { region_ = region; }
    // Ends a recording (its file is dropped), a playback and a room without events, and drops
    // every event not yet delivered.
    int Uninit();
    // Recording and playback time stands still while paused.
    int Pause();
    int Resume();
    // Raises the completion events that are due, in the order they arose.
    void Poll();
    int CheckMicPermission() const { return micPermission_; }
    // Uninit, and the settings back to their defaults.
    void DestroyContext();

    VoicePtt& Ptt() { return ptt_; }

    // --- rooms --------------------------------------------------------------------------
    // Room type 1 to 3; the outcome arrives as enterRoomComplete (7006 when the buffer was not
    // signed for this app, open id and room).
    int EnterRoom(const std::string& roomId, int roomType, const std::vector<uint8_t>& authBuffer);
    // 1201 outside a room; exitRoomComplete follows.
    int ExitRoom();
    bool IsRoomEntered() const { return room_ == RoomState::Entered; }
    VoiceEvent<int, std::string> enterRoomComplete;
    VoiceEvent<> exitRoomComplete;

    // --- audio switches (in a room; 1201 outside) ----------------------------------------
    int EnableMic(bool enable);
    int GetMicState() const { return IsRoomEntered() && micOn_ ? 1 : 0; }
    int EnableSpeaker(bool enable);
    int GetSpeakerState() const { return IsRoomEntered() && speakerOn_ ? 1 : 0; }
    // Volumes 0 to 200 (100 unchanged); 1004 outside that range.
    int SetMicVolume(int volume);
    int GetMicVolume() const { return micVolume_; }
    int SetSpeakerVolume(int volume);
    int GetSpeakerVolume() const { return speakerVolume_; }

    // --- what tests script and read -----------------------------------------------------
    void SetMicPermission(int permission) { micPermission_ = permission; }
    void SetMicrophone(AudioSource source) { options_.microphone = std::move(source); }
    void FailNext(VoiceStep step, int code) { failures_[step] = code; }
    bool isInitialised() const { return initialised_; }
    bool isPaused() const { return paused_; }
    const std::string& appId() const { return appId_; }
    const std::string& openId() const { return openId_; }
    const std::string& region() const { return region_; }
    const std::string& appVersion() const { return appVersion_; }
    const std::string& logPath() const { return logPath_; }
    VoiceLogLevel writeLogLevel() const { return writeLevel_; }
    VoiceLogLevel printLogLevel() const { return printLevel_; }
    std::string roomId() const { return IsRoomEntered() ? roomId_ : std::string(); }
    std::vector<std::string> RoomMembers() const;
    const VoiceSdkOptions& options() const { return options_; }

private:
    friend class VoicePtt;
    enum class RoomState { None, Entering, Entered };

    // 1007 off the main thread, 1101 before init, else 0.
    int Gate() const;
    Clock& clock() const;
    // Seconds of audio time: the clock, less the time spent paused.
    double AudioNow() const;
    // Raises the event at the first poll at least that many seconds of audio time later.
    void Later(double seconds, std::function<void()> raise);
    std::optional<int> TakeFailure(VoiceStep step);
    // The key the service holds for the initialised app, if it knows one.
    std::optional<std::string> AppKey() const;
    void LeaveRoom();
    void Log(const std::string& text);

    struct Pending {
        double due;
        uint64_t order;
        std::function<void()> raise;
    };

    VoiceSdkOptions options_;
    VoicePtt ptt_;
    bool initialised_ = false;
    std::string appId_, openId_, region_, appVersion_, logPath_;
    VoiceLogLevel writeLevel_ = VoiceLogLevel::Info, printLevel_ = VoiceLogLevel::None;
    bool paused_ = false;
    double pausedSince_ = 0, pausedTotal_ = 0;
    int micPermission_ = 0;
    RoomState room_ = RoomState::None;
    std::string roomId_;
    uint64_t roomSerial_ = 0;
    bool micOn_ = false, speakerOn_ = false;
    int micVolume_ = 100, speakerVolume_ = 100;
    std::map<VoiceStep, int> failures_;
    std::vector<Pending> pending_;
    uint64_t nextOrder_ = 0;
};

}  // namespace vorn::engine::voice
