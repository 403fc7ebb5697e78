/*
 * Holds the voice service's state and the queue through which its results and those of the voice
 * messages reach their handlers. Init opens the gate that most calls check first; requests then
 * put callbacks into the queue with Later, and Poll raises those that are due, in order. Audio
 * time, the clock without its pauses, decides when they are due, so a pause also holds events
 * back. Rooms go from None through Entering to Entered, with a serial that makes outdated enter
 * callbacks harmless. Uninit ends recording, playback and room and empties the queue.
 */
#include "engine/voice/VoiceSdk.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/voice/VoiceAuthBuffer.h"
#include "engine/voice/VoiceCode.h"

namespace vorn::engine::voice {
namespace {

std::shared_ptr<VoiceSdk>& Current() {
    static std::shared_ptr<VoiceSdk> current;
    return current;
}

bool IsDecimal(const std::string& text) {
    // The length is checked before the digits. The parameter is an unsigned char because
    // std::isdigit is undefined for negative values.
    return !text.empty() && text.size() <= 20 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Fills in the shared parts left null, so later code can use them without a check. The clock may
// stay null; clock() picks a substitute.
VoiceSdkOptions Completed(VoiceSdkOptions o) {
    if (!o.store) o.store = std::make_shared<VoiceFileStore>();
    if (!o.speech) o.speech = std::make_shared<SpeechTable>();
    if (!o.rooms) o.rooms = std::make_shared<VoiceRoomHub>();
    return o;
}

}  // namespace

VoiceSdk::VoiceSdk(VoiceSdkOptions options)
    : options_(Completed(std::move(options))),
      ptt_(*this),
      micPermission_(options_.micPermission) {}

VoiceSdk::~VoiceSdk() = default;

VoiceSdk& VoiceSdk::Instance() {
    auto& current = Current();
    if (!current) current = std::make_shared<VoiceSdk>();
    return *current;
}

void VoiceSdk::Reset(VoiceSdkOptions options) {
    // The old instance ends here unless something still holds it, as a running Poll does.
    Current() = std::make_shared<VoiceSdk>(std::move(options));
}

int VoiceSdk::Gate() const {
    // The thread is checked only while an engine exists, so the service also works without one.
    if (Engine::Current() && !Engine::IsMainThread()) return VoiceCode::NotInMainThread;
    return initialised_ ? VoiceCode::Ok : VoiceCode::ContextNotStart;
}

Clock& VoiceSdk::clock() const {
    if (options_.clock) return *options_.clock;
    if (auto* engine = Engine::Current()) return engine->clock();
    static RealClock real;
    return real;
}

double VoiceSdk::AudioNow() const {
    const double now = clock().Now();
    // With the clock at 100, 5 s of earlier pauses and a pause since 98, this gives 100 - 5 - 2 =
    // 93, and stays at 93 until Resume.
    return now - pausedTotal_ - (paused_ ? now - pausedSince_ : 0.0);
}

void VoiceSdk::Later(double seconds, std::function<void()> raise) {
    // A negative delay counts as zero. The running number keeps callbacks due at the same time in
    // the order they were queued.
    pending_.push_back({AudioNow() + std::max(seconds, 0.0), nextOrder_++, std::move(raise)});
}

std::optional<int> VoiceSdk::TakeFailure(VoiceStep step) {
    auto it = failures_.find(step);
    if (it == failures_.end()) return std::nullopt;
    const int code = it->second;
    // Removed once taken, so a set failure strikes a single call and the next attempt goes
    // through.
    failures_.erase(it);
    return code;
}

std::optional<std::string> VoiceSdk::AppKey() const {
    auto it = options_.appKeys.find(appId_);
    if (it == options_.appKeys.end()) return std::nullopt;
    return it->second;
}

void VoiceSdk::Log(const std::string& text) {
    if (printLevel_ >= VoiceLogLevel::Info) Debug::Log("[voice] " + text);
    if (writeLevel_ >= VoiceLogLevel::Info && !logPath_.empty()) {
        std::ofstream out(logPath_ + "/voice.log", std::ios::app);
        out << text << '\n';
    }
}

void VoiceSdk::SetLogLevel(VoiceLogLevel write, VoiceLogLevel print) {
    writeLevel_ = write;
    printLevel_ = print;
}

int VoiceSdk::Init(const std::string& appId, const std::string& openId) {
    // Gate cannot be used here, as it refuses calls before initialisation.
    if (Engine::Current() && !Engine::IsMainThread()) return VoiceCode::NotInMainThread;
    if (initialised_) return VoiceCode::HasInTheState;
    if (!IsDecimal(appId) || openId.empty()) return VoiceCode::InvalidArgument;
    if (auto code = TakeFailure(VoiceStep::Init)) return *code;
    initialised_ = true;
    appId_ = appId;
    openId_ = openId;
    Log("init app " + appId + " open id " + openId);
    return VoiceCode::Ok;
}

int VoiceSdk::Uninit() {
    if (int gate = Gate()) return gate;
    // Ending the recording and leaving the room come first, while the ids are still set; clearing
    // the queue then drops whatever they or earlier requests left in it.
    ptt_.Abort();
    LeaveRoom();
    pending_.clear();
    initialised_ = false;
    paused_ = false;
    Log("uninit");
    return VoiceCode::Ok;
}

void VoiceSdk::DestroyContext() {
    // Runs before the log settings are reset, so its log line still follows them. A plain Uninit
    // keeps those settings and the volumes.
    if (initialised_) (void)Uninit();
    region_.clear();
    appVersion_.clear();
    logPath_.clear();
    writeLevel_ = VoiceLogLevel::Info;
    printLevel_ = VoiceLogLevel::None;
    micVolume_ = speakerVolume_ = 100;
}

int VoiceSdk::Pause() {
    if (int gate = Gate()) return gate;
    // A second Pause must not move the start of the pause, or the time already paused would count
    // as audio time.
    if (!paused_) {
        paused_ = true;
        pausedSince_ = clock().Now();
    }
    return VoiceCode::Ok;
}

int VoiceSdk::Resume() {
    if (int gate = Gate()) return gate;
    if (paused_) {
        pausedTotal_ += clock().Now() - pausedSince_;
        paused_ = false;
    }
    return VoiceCode::Ok;
}

void VoiceSdk::Poll() {
    if (Gate() != VoiceCode::Ok) return;
    // A handler may release the last outside reference (Reset); the poll finishes first.
    auto self = shared_from_this();
    // Runs before the time is read, so a completion it queues without delay can be raised in this
    // same poll.
    ptt_.Tick();
    const double now = AudioNow();
    std::vector<Pending> due;
    // Due callbacks leave the queue before any runs, because handlers may call Later and change
    // it. What they add waits for the next poll.
    std::erase_if(pending_, [&](Pending& p) {
        if (p.due > now) return false;
        due.push_back(std::move(p));
        return true;
    });
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& p : due) {
        // An event handler's Uninit drops the rest of the batch, as it drops the queue.
        if (!initialised_) return;
        p.raise();
    }
}

int VoiceSdk::EnterRoom(const std::string& roomId, int roomType,
                        const std::vector<uint8_t>& authBuffer) {
    if (int gate = Gate()) return gate;
    if (roomId.empty() || roomType < 1 || roomType > 3) return VoiceCode::InvalidArgument;
    if (room_ != RoomState::None) return VoiceCode::HasInTheState;
    if (auto code = TakeFailure(VoiceStep::EnterRoom)) return *code;
    // A rejected buffer does not fail the call: it returns Ok and enterRoomComplete brings the
    // code.
    int result = VoiceCode::AuthFailed;
    if (auto key = AppKey()) {
        auto claims = VoiceAuthBuffer::Verify(authBuffer, *key);
        if (claims && std::to_string(claims->appId) == appId_ && claims->openId == openId_ &&
            claims->roomId == roomId)
            result = VoiceCode::Ok;
    }
    if (auto code = TakeFailure(VoiceStep::EnterRoomComplete)) result = *code;
    room_ = RoomState::Entering;
    roomId_ = roomId;
    const uint64_t serial = ++roomSerial_;
    Later(0, [this, serial, result] {
        // Leaving raises the serial, so an old callback cannot finish a newer entry: enter takes
        // serial 1, exit makes it 2, entering again makes it 3, and the first callback still holds
        // 1.
        if (serial != roomSerial_ || room_ != RoomState::Entering) return;
        if (result == VoiceCode::Ok) {
            // State and membership are updated before the event, so its handler can already use
            // the room.
            room_ = RoomState::Entered;
            options_.rooms->Join(roomId_, openId_);
            enterRoomComplete.Raise(result, "");
        } else {
            room_ = RoomState::None;
            roomId_.clear();
            enterRoomComplete.Raise(result, result == VoiceCode::AuthFailed
                                                ? "authentication failed"
                                                : "enter room failed");
        }
    });
    return VoiceCode::Ok;
}

void VoiceSdk::LeaveRoom() {
    // Only an entered room was joined in the hub, and its id is needed here before it is cleared.
    if (room_ == RoomState::Entered) options_.rooms->Leave(roomId_, openId_);
    room_ = RoomState::None;
    roomId_.clear();
    ++roomSerial_;
    micOn_ = speakerOn_ = false;
}

int VoiceSdk::ExitRoom() {
    if (int gate = Gate()) return gate;
    if (room_ == RoomState::None) return VoiceCode::RoomNotExist;
    LeaveRoom();
    Later(0, [this] { exitRoomComplete.Raise(); });
    return VoiceCode::Ok;
}

std::vector<std::string> VoiceSdk::RoomMembers() const {
    return IsRoomEntered() ? options_.rooms->Members(roomId_) : std::vector<std::string>{};
}

int VoiceSdk::EnableMic(bool enable) {
    if (int gate = Gate()) return gate;
    if (!IsRoomEntered()) return VoiceCode::RoomNotExist;
    // Permission matters only for switching on; the microphone can be switched off without it.
    if (enable && micPermission_ != VoicePermission::Granted)
        return VoiceCode::RecordPermissionMicError;
    micOn_ = enable;
    return VoiceCode::Ok;
}

int VoiceSdk::EnableSpeaker(bool enable) {
    if (int gate = Gate()) return gate;
    if (!IsRoomEntered()) return VoiceCode::RoomNotExist;
    speakerOn_ = enable;
    return VoiceCode::Ok;
}

int VoiceSdk::SetMicVolume(int volume) {
    if (int gate = Gate()) return gate;
    // Both ends are allowed, and a refused value leaves the volume as it was. No room is needed.
    if (volume < 0 || volume > 200) return VoiceCode::InvalidArgument;
    micVolume_ = volume;
    return VoiceCode::Ok;
}

int VoiceSdk::SetSpeakerVolume(int volume) {
    if (int gate = Gate()) return gate;
    if (volume < 0 || volume > 200) return VoiceCode::InvalidArgument;
    speakerVolume_ = volume;
    return VoiceCode::Ok;
}

}  // namespace vorn::engine::voice
