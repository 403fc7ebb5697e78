/*
 * Forwards room, microphone and speaker calls to the shared voice service and relays its room
 * events to the game. Entering builds an authentication buffer from the stored credentials and
 * sends the request; the outcome arrives later through the subscription made in the constructor,
 * which ends in the bound callback. Room and device state stays in the service, so the getters ask
 * it each time and separate room objects see the same state. Bind the callbacks before entering or
 * leaving, as an event that finds none bound is only logged.
 */
#include "chat/sdk/voice/room/CSDKVoiceRoom.h"

#include <charconv>
#include <exception>

#include "chat/foundation/logging/LogHelper.h"
#include "chat/sdk/voice/gme/CSDKGMEProduceData.h"
#include "chat/sdk/voice/room/CSDKVoiceErrorEnum.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/voice/VoiceAuthBuffer.h"
#include "engine/voice/VoiceCode.h"
#include "engine/voice/VoiceSdk.h"

namespace vorn::chat {
namespace {

using engine::voice::VoiceCode;
using engine::voice::VoiceSdk;

// Returned when a guarded call throws or the app id can't be used, so the caller gets a code
// instead of an exception.
constexpr int kUnknown = static_cast<int>(CSDKVoiceErrorEnum::CSDK_ERR_UNKNOWN);
// The room type asked for: fluency (2 is standard, 3 high quality).
constexpr int kFluencyRoom = 1;

VoiceSdk& Vendor() {
    return VoiceSdk::Instance();
}

std::string Bool(bool value) {
    return value ? "True" : "False";
}

std::string Describe(std::exception_ptr e) {
    return engine::Debug::Describe(std::move(e));
}

}  // namespace

// The handlers capture this, so the subscriptions must not outlive the object. The destructor ends
// them through Dispose, and copying is deleted.
CSDKVoiceRoom::CSDKVoiceRoom() {
    VORN_MAIN_THREAD_ONLY("CSDKVoiceRoom::CSDKVoiceRoom");
    enterSubscription_ = Vendor().enterRoomComplete.Subscribe(
        [this](int result, std::string err) { OnEnterComplete(result, err); });
    exitSubscription_ = Vendor().exitRoomComplete.Subscribe([this] { OnExitComplete(); });
}

// Runs again from the destructor after an explicit call, so it must stay repeatable, and
// destruction is bound to the main thread as well. Afterwards the bound callbacks get no more
// events, though the other methods still reach the service.
void CSDKVoiceRoom::Dispose() {
    VORN_MAIN_THREAD_ONLY("CSDKVoiceRoom::Dispose");
    enterSubscription_.Reset();
    exitSubscription_.Reset();
}

int CSDKVoiceRoom::EnterRoomAsync(const std::string& roomID) {
    VORN_MAIN_THREAD_ONLY("CSDKVoiceRoom::EnterRoomAsync");
    LogHelper::LogTrack(
        [&] { return "++++++ [CSDK VoiceRoom] EnterRoomAsync roomID = " + roomID + " "; });
    const std::string appId = CSDKGMEProduceData::s_appID();
    const std::string openId = CSDKGMEProduceData::s_openID();
    // Shared exit for failures found on this side: logs the ids with the reason and yields
    // kUnknown.
    auto fail = [&](const std::string& why) {
        LogHelper::LogError([&] {
            return "[CSDK VoiceRoom] EnterRoomAsync error appID = " + appId +
                   " roomID = " + roomID + " openID = " + openId + " : " + why;
        });
        return kUnknown;
    };
    // The whole id must parse as a signed 32-bit number. "1400" gives 1400 with ptr at the end;
    // "12ab" stops at the "a", so ptr differs from end; "3000000000" exceeds 2147483647 and sets
    // ec. Each of the last two fails before the service is called.
    int32_t number = 0;
    const char* end = appId.data() + appId.size();
    auto [ptr, ec] = std::from_chars(appId.data(), end, number);
    // No app id: voice was never initialised.
    if (appId.empty() || ec != std::errc() || ptr != end)
        return fail("the voice app id is not a 32-bit number");
    // Covers both building the buffer and the request itself, so a throw from either becomes
    // kUnknown.
    try {
        const auto buffer = engine::voice::VoiceAuthBuffer::Make(
            number, roomID, openId, CSDKGMEProduceData::s_SdkVoiceAuthKey());
        const int result = Vendor().EnterRoom(roomID, kFluencyRoom, buffer);
        LogHelper::LogError([result] {
            return "------ [CSDK VoiceRoom] EnterRoomAsync result = " + std::to_string(result) +
                   " ";
        });
        // Success is mapped to 0 explicitly, so callers needn't know the service's own Ok value;
        // other codes pass through unchanged.
        return result == VoiceCode::Ok ? 0 : result;
    } catch (...) {
        return fail(Describe(std::current_exception()));
    }
}

void CSDKVoiceRoom::BindEnterRoomCompleteCallBack(EnterRoomCompleteCallBack callback) {
    VORN_MAIN_THREAD_ONLY("CSDKVoiceRoom::BindEnterRoomCompleteCallBack");
    LogHelper::LogTrack([&] {
        return "[CSDK VoiceRoom] BindEnterRoomCompleteCallBack callback is null = " +
               Bool(!callback);
    });
    // Replaces the earlier callback; binding an empty one turns notification off.
    _enterCompleteCallBack = std::move(callback);
}

// Translates the service's result for the game: success becomes the SDK's OK with an empty
// message, and a failure keeps the service's code and text. Exceptions from the callback stop here
// and don't reach the service's event delivery.
void CSDKVoiceRoom::OnEnterComplete(int result, const std::string& err) {
    LogHelper::LogTrack([&] {
        return "[CSDK VoiceRoom] OnEnterCompleteCallback result = " + std::to_string(result) +
               " ;err = " + err +
               " , _enterCompleteCallBack is null = " + Bool(!_enterCompleteCallBack);
    });
    // A copy: the callback may bind another one.
    const auto callback = _enterCompleteCallBack;
    try {
        if (callback) {
            if (result == VoiceCode::Ok)
                callback(static_cast<int>(CSDKVoiceErrorEnum::OK), "");
            else
                callback(result, err);
        }
    } catch (...) {
        const auto e = std::current_exception();
        LogHelper::LogError([&] {
            return "[CSDK VoiceRoom] OnEnterCompleteCallback _enterCompleteCallBack?.Invoke "
                   "callback "
                   "error = " +
                   Describe(e);
        });
        // Leaves early so that the "completed" line isn't logged for a callback that threw.
        return;
    }
    LogHelper::LogTrack([] {
        return "[CSDK VoiceRoom] OnEnterCompleteCallback _enterCompleteCallBack?.Invoke callback "
               "completed ";
    });
}

// The returned code is the service's immediate answer; the end of the exit is reported through
// OnExitComplete.
int CSDKVoiceRoom::ExitRoomAsync() {
    VORN_MAIN_THREAD_ONLY("CSDKVoiceRoom::ExitRoomAsync");
    LogHelper::LogTrack([] { return "[CSDK VoiceRoom] ExitRoomAsync "; });
    try {
        return Vendor().ExitRoom();
    } catch (...) {
        const auto e = std::current_exception();
        LogHelper::LogError(
            [&] { return "[CSDK VoiceRoom] ExitRoomAsync failed: " + Describe(e); });
        return kUnknown;
    }
}

void CSDKVoiceRoom::BindExitRoomCompleteCallBack(ExitRoomCompleteCallBack callback) {
    VORN_MAIN_THREAD_ONLY("CSDKVoiceRoom::BindExitRoomCompleteCallBack");
    LogHelper::LogTrack([&] {
        return "[CSDK VoiceRoom] BindExitRoomCompleteCallBack callback is null = " +
               Bool(!callback);
    });
    _exitCompleteCallBack = std::move(callback);
}

void CSDKVoiceRoom::OnExitComplete() {
    LogHelper::LogTrack([&] {
        return "[CSDK VoiceRoom] OnExitCompleteCallback _exitCompleteCallBack is null = " +
               Bool(!_exitCompleteCallBack);
    });
    // Copied for the same reason as in OnEnterComplete: rebinding during the call would replace
    // the callable while it runs.
    const auto callback = _exitCompleteCallBack;
    try {
        if (callback) callback();
    } catch (...) {
        const auto e = std::current_exception();
        LogHelper::LogError(
            [&] { return "[CSDK VoiceRoom] _exitCompleteCallBack invoke error = " + Describe(e); });
    }
    LogHelper::LogTrack([] { return "[CSDK VoiceRoom] OnExitCompleteCallback completed"; });
}

// Answers for the service as a whole, so a room entered through another object counts too.
bool CSDKVoiceRoom::IsRoomEntered() {
    VORN_MAIN_THREAD_ONLY("CSDKVoiceRoom::IsRoomEntered");
    return Vendor().IsRoomEntered();
}

int CSDKVoiceRoom::EnableMic(bool enable) {
    VORN_MAIN_THREAD_ONLY("CSDKVoiceRoom::EnableMic");
    LogHelper::LogTrack([enable] { return "[CSDK VoiceRoom] EnableMic enable = " + Bool(enable); });
    try {
        const int result = Vendor().EnableMic(enable);
        LogHelper::LogTrack(
            [result] { return "[CSDK VoiceRoom] EnableMic result = " + std::to_string(result); });
        return result;
    } catch (...) {
        const auto e = std::current_exception();
        LogHelper::LogError([&] { return "[CSDK VoiceRoom] EnableMic error = " + Describe(e); });
        return kUnknown;
    }
}

bool CSDKVoiceRoom::GetMicState() {
    VORN_MAIN_THREAD_ONLY("CSDKVoiceRoom::GetMicState");
    // Only 1 reads as on; any other value, an error code included, gives false. GetSpeakerState
    // follows the same rule.
    return Vendor().GetMicState() == 1;
}

int CSDKVoiceRoom::EnableSpeaker(bool enable) {
    VORN_MAIN_THREAD_ONLY("CSDKVoiceRoom::EnableSpeaker");
    LogHelper::LogTrack(
        [enable] { return "[CSDK VoiceRoom] EnableSpeaker enable = " + Bool(enable); });
    // Unlike EnableMic, this has no try block, so an exception from the service would reach the
    // caller. The volume calls below behave the same way.
    return Vendor().EnableSpeaker(enable);
}

bool CSDKVoiceRoom::GetSpeakerState() {
    VORN_MAIN_THREAD_ONLY("CSDKVoiceRoom::GetSpeakerState");
    return Vendor().GetSpeakerState() == 1;
}

int CSDKVoiceRoom::SetMicVolume(int volume) {
    VORN_MAIN_THREAD_ONLY("CSDKVoiceRoom::SetMicVolume");
    LogHelper::LogTrack(
        [volume] { return "[CSDK VoiceRoom] SetMicVolume volume = " + std::to_string(volume); });
    // The volume goes through as given, without clamping, and the service's code comes back
    // unchanged; SetSpeakerVolume does likewise.
    return Vendor().SetMicVolume(volume);
}

int CSDKVoiceRoom::GetMicVolume() {
    VORN_MAIN_THREAD_ONLY("CSDKVoiceRoom::GetMicVolume");
    return Vendor().GetMicVolume();
}

int CSDKVoiceRoom::SetSpeakerVolume(int volume) {
    VORN_MAIN_THREAD_ONLY("CSDKVoiceRoom::SetSpeakerVolume");
    LogHelper::LogTrack([volume] {
        return "[CSDK VoiceRoom] SetSpeakerVolume enable = " + std::to_string(volume);
    });
    return Vendor().SetSpeakerVolume(volume);
}

int CSDKVoiceRoom::GetSpeakerVolume() {
    VORN_MAIN_THREAD_ONLY("CSDKVoiceRoom::GetSpeakerVolume");
    // Read from the service on each call, since the last volume set isn't remembered here.
    return Vendor().GetSpeakerVolume();
}

}  // namespace vorn::chat
