/*
 * Adapts the voice service's recording, recognition, upload, download and playback to the chat
 * SDK's callbacks. A request binds the caller's callback to a ticket and calls the service; if
 * accepted, what still needs an answer is kept in a member, where the service's later event finds
 * it. A refusal is answered at once and nothing is kept. ProxyStartBind has to run before events
 * can be heard, ProxyInit signs in with the credentials, and ProxyUnInit answers what is still
 * waiting. The requests are kept without a lock, which is why the operations check for the main
 * thread.
 */
#include "chat/sdk/voice/gme/CsdkVoiceGMEAgency.h"

#include <charconv>
#include <filesystem>
#include <utility>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/sdk/voice/CsdkVoiceSetting.h"
#include "chat/sdk/voice/gme/CSDKGMEProduceData.h"
#include "chat/sdk/voice/gme/CsdkGmeLanguageCodes.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/voice/VoiceAuthBuffer.h"
#include "engine/voice/VoiceCode.h"
#include "engine/voice/VoiceSdk.h"

namespace vorn::chat {
namespace {

using engine::SystemLanguage;
using engine::voice::VoiceCode;
using engine::voice::VoiceLogLevel;
using engine::voice::VoiceSdk;

constexpr int kSucceed = static_cast<int>(CsdkChatCode::CODE_SUCCEED);
constexpr int kFail = static_cast<int>(CsdkChatCode::CODE_FAIL);
constexpr int kError = static_cast<int>(CsdkChatCode::CODE_ERROR);
constexpr const char* kUninitialised = "voice uninitialised before the answer came";
constexpr const char* kCancelled = "recording cancelled before the answer came";
constexpr const char* kStopped = "recording stopped before the answer came";
constexpr int kTooShort = static_cast<int>(CsdkChatCode::CODE_VOICE_TOO_SHORT);

VoiceSdk& Vendor() {
    return VoiceSdk::Instance();
}

// The data argument goes out empty for each status this agency sends.
void Status(CsdkVoiceAction action, std::string msg) {
    CsdkVoiceDelegateProxy::NotifyChatVoiceStatus(action, std::move(msg), {});
}

void LogVendorError(int code) {
    LogHelper::LogError([code] { return "GME  erro->" + std::to_string(code); });
}

std::string With(const std::string& text, int code) {
    return text + std::to_string(code);
}

// The whole text must be one number that fits: "1400" gives 1400, "1400x" stops before the end and
// gives nothing, and "3000000000" is out of range for 32 bits and gives nothing. A leading space
// or plus sign is refused as well.
std::optional<int32_t> ParseAppId(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Takes the oldest matching entry out of the queue. It is moved to a local before the erase
// destroys it, and returned by value, so the caller can answer it while new requests are pushed to
// the same queue.
template <class T, class Match>
std::optional<T> TakeFirst(std::deque<T>& queue, Match match) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (match(*it)) {
            T taken = std::move(*it);
            queue.erase(it);
            return taken;
        }
    }
    return std::nullopt;
}

}  // namespace

void CsdkVoiceGMEAgency::ProxyStartBind() {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::ProxyStartBind");
    // The first subscription stands for all seven, as they are made and dropped together. A
    // repeated call leaves live ones alone; dead ones are cleared first, so the list holds seven
    // and not fourteen.
    if (!subscriptions_.empty() && subscriptions_.front().active()) return;
    subscriptions_.clear();
    auto& ptt = Vendor().Ptt();
    // The handlers hold a plain pointer to this agency, so the subscriptions must not outlive it.
    subscriptions_.push_back(ptt.recordFileComplete.Subscribe(
        [this](int code, std::string path) { OnRecordFileComplete(code, path); }));
    subscriptions_.push_back(ptt.streamingRecognitionComplete.Subscribe(
        [this](int code, std::string id, std::string path, std::string text) {
            OnStreamingRecognitionComplete(code, id, path, text);
        }));
    subscriptions_.push_back(ptt.streamingRecognitionRunning.Subscribe(
        [this](int code, std::string id, std::string path, std::string text) {
            OnStreamingRecognitionRunning(code, id, path, text);
        }));
    subscriptions_.push_back(
        ptt.downloadComplete.Subscribe([this](int code, std::string path, std::string id) {
            OnDownloadComplete(code, path, id);
        }));
    subscriptions_.push_back(ptt.playComplete.Subscribe(
        [this](int code, std::string path) { OnPlayComplete(code, path); }));
    subscriptions_.push_back(ptt.uploadComplete.Subscribe(
        [this](int code, std::string path, std::string id) { OnUploadComplete(code, path, id); }));
    subscriptions_.push_back(
        ptt.speechToTextComplete.Subscribe([this](int code, std::string id, std::string text) {
            OnSpeechToTextComplete(code, id, text);
        }));
}

void CsdkVoiceGMEAgency::ProxyDestroyBind() {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::ProxyDestroyBind");
    // Just the event handlers go. Requests already waiting stay in their queues and can still be
    // answered after another ProxyStartBind, or by ProxyUnInit.
    subscriptions_.clear();
}

void CsdkVoiceGMEAgency::ProxyCreateHelper() {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::ProxyCreateHelper");
    // Tests for a live helper and not merely a set pointer, so one that was destroyed elsewhere is
    // made anew. With a live one the call changes nothing, and the waiting speech-to-text requests
    // are kept.
    if (engine::Alive(_gmeEnginePollHelper)) return;
    _gmeEnginePollHelper = GmeEnginePollHelper::CreateEnginePollHelper();
    VoiceFileAddressMappingDic.clear();
}

void CsdkVoiceGMEAgency::ProxyInit(const CsdkVoiceAgencyInitArg& arg) {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::ProxyInit");
    auto& vendor = Vendor();
    const auto level = arg.Debug ? VoiceLogLevel::Info : VoiceLogLevel::None;
    vendor.SetLogLevel(level, level);
    LogHelper::Log([&] { return "GMESDK VERSION:" + vendor.GetVersion(); });
    vendor.SetAppVersion(arg.AppVersion);
    vendor.SetLogPath(engine::Application::persistentDataPath());
    const int ret = vendor.Init(arg.SdkAppID, arg.OpenID);
    // The region is read at each init, so a SetRegion made later reaches the service through this
    // method at the next ProxyInit.
    vendor.SetRegion(CsdkVoiceSetting::Region());
    LogHelper::Log(
        [&] { return "[GME] SdkAppID->" + arg.SdkAppID + "    openid->" + arg.OpenID + "  "; });
    // On this path nothing is stored, so the credentials of an earlier init stay in place. The
    // game hears of the failure through the InitError status, as the method returns nothing.
    if (ret != VoiceCode::Ok) {
        LogHelper::LogError([ret] { return With("[GME Init error]   ====> ERROR_CODE:", ret); });
        Status(CsdkVoiceAction::InitError, "GME Init error");
        return;
    }
    // The service takes the id as text in Init, but the authentication buffer below needs it as a
    // number.
    const auto appId = ParseAppId(arg.SdkAppID);
    if (!appId) {
        // The service took an id that is no 32-bit number; rooms could not use it either.
        LogHelper::LogError(
            [&] { return "[GME Init error]   ====> SdkAppID is not a 32-bit number"; });
        Status(CsdkVoiceAction::InitError, "GME Init error");
        return;
    }
    const auto buffer =
        engine::voice::VoiceAuthBuffer::Make(*appId, "", arg.OpenID, arg.SdkVoiceAuthKey);
    // Stored before the buffer is applied, so the credentials are there for later readers whatever
    // ApplyAuthBuffer answers. A failure of that step is logged and sends no status.
    CSDKGMEProduceData::Store(arg.SdkAppID, arg.OpenID, arg.SdkVoiceAuthKey);
    const int auth = vendor.Ptt().ApplyAuthBuffer(buffer);
    if (auth != VoiceCode::Ok) LogVendorError(auth);
}

void CsdkVoiceGMEAgency::ProxyUnInit() {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::ProxyUnInit");
    LogHelper::LogTrack([] { return "****************CsdkVoiceGMEAgency.Uninit!"; });
    // Resetting the pointer as well lets the next ProxyCreateHelper build a new helper.
    if (_gmeEnginePollHelper) {
        GmeEnginePollHelper::DestroyEnginePollHelper(_gmeEnginePollHelper);
        _gmeEnginePollHelper.reset();
    }
    // A failed uninit is only a warning; the waiting requests below are answered either way.
    const int ret = Vendor().Uninit();
    if (ret != VoiceCode::Ok)
        LogHelper::LogWarning([ret] { return With("CsdkVoiceGMEAgency.Uninit  Error!   :", ret); });
    // The service drops its events at uninit: every request still waiting for one hears once
    // that it will not come. Taken out first, as an answer may start another request.
    recording_ = RecordingKind::None;
    // Each exchange leaves the member empty before the first callback runs. With two uploads
    // waiting and the first answer starting a third, the loop below still walks two, and the third
    // sits in the new uploads_. Walking the member itself would break there, since push_back
    // invalidates a deque's iterators.
    auto recordEnds = std::exchange(recordEnds_, {});
    auto translationEnds = std::exchange(translationEnds_, {});
    auto streaming = std::exchange(streaming_, std::nullopt);
    auto uploads = std::exchange(uploads_, {});
    auto speechToText = std::exchange(VoiceFileAddressMappingDic, {});
    auto downloads = std::exchange(downloads_, {});
    auto plays = std::exchange(plays_, {});
    for (const auto& r : recordEnds)
        P::NotifyEndRecognition(r.get(), r.conversation, kError, kUninitialised, "");
    for (const auto& r : translationEnds)
        P::NotifyTranslationEndRecognition(r.get(), r.conversation, kError, kUninitialised, "");
    if (streaming)
        P::NotifyStartRecordingRecognitionStreaming(streaming->get(), nullptr, kError,
                                                    kUninitialised, "");
    for (const auto& r : uploads)
        P::NotifyUploadRecordedFile(r.get(), r.conversation, kError, kUninitialised, "", r.path,
                                    "");
    // These files were already uploaded and waited for their text, so the answer carries the file
    // id, which the uploads answered above do not have yet.
    for (const auto& [fileId, r] : speechToText)
        P::NotifyUploadRecordedFile(r.get(), r.conversation, kError, kUninitialised, fileId, r.path,
                                    "");
    // Downloads get kFail, the code they also get for other failures, while the remaining kinds
    // get kError. A caller thus sees one failure code per kind of request.
    for (const auto& r : downloads)
        P::NotifyDownloadRecordedFile(r.get(), kFail, kUninitialised, "");
    for (const auto& r : plays) P::NotifyPlayFinishRecordedFile(r.get(), kError, kUninitialised);
}

// --- recording ----------------------------------------------------------------------------

void CsdkVoiceGMEAgency::StartRecording(const std::string& filePath,
                                        CsdkConversationHandle conversation,
                                        P::StartRecordingRecognition startRecordingRecognition,
                                        std::shared_ptr<SystemLanguageStruct> conf) {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::StartRecording");
    // Remembered for UploadRecordedFile, which copies it to decide on speech-to-text; a null conf
    // therefore turns that off for later uploads. The pointer is shared with the caller, so an
    // Unknown target language filled in below is visible to both. It is set even if the recording
    // then fails to start.
    temp_conf = conf;
    if (conf && conf->TargetLanguage == SystemLanguage::Unknown)
        conf->TargetLanguage = engine::Application::systemLanguage();
    // Bound before the service is called, so that the ticket is there for either outcome.
    const auto ticket = P::BindStartRecordingRecognition(conversation, startRecordingRecognition);
    Status(CsdkVoiceAction::RecordStart, "");
    const int ret = Vendor().Ptt().StartRecording(filePath);
    if (ret == VoiceCode::Ok) {
        // The kind and conversation are set before the callback, which may stop the recording
        // right away and needs both. After a failed start they keep their former values.
        recording_ = RecordingKind::Plain;
        recordingConversation_ = conversation;
        P::NotifyStartRecordingRecognition(&ticket, conversation, kSucceed, "Start Recording Only");
        Status(CsdkVoiceAction::Recording, "StartRecording");
    } else {
        const std::string msg = With("StartRecordingOnly error : ", ret);
        P::NotifyStartRecordingRecognition(&ticket, conversation, kError, msg);
        Status(CsdkVoiceAction::RecordError, msg);
    }
}

// The common part of both stop methods: it stops the service and answers the stop callback. The
// result tells the caller whether to clear recording_ and queue an end callback; after false
// neither happens, so the recording still counts as running and can be stopped again.
bool CsdkVoiceGMEAgency::StopAndAnswer(const P::StartSlot::Ticket& stopTicket, bool logFailure) {
    const int ret = Vendor().Ptt().StopRecording();
    if (ret == VoiceCode::Ok) {
        P::NotifyStopRecordingRecognition(&stopTicket, recordingConversation_, kSucceed,
                                          "StopRecording Success");
        Status(CsdkVoiceAction::RecordStop, "");
        // A streaming start that has had no running report yet would otherwise wait for one that
        // belongs to a finished recording. If it was already answered, or the recording is a plain
        // one, nothing is waiting and this does nothing.
        EndStreamingStart(kStopped);
        return true;
    }
    if (logFailure) LogVendorError(ret);
    const std::string msg = With("StopRecording error : ", ret);
    P::NotifyStopRecordingRecognition(&stopTicket, recordingConversation_, kError, msg);
    Status(CsdkVoiceAction::RecordError, msg);
    return false;
}

void CsdkVoiceGMEAgency::StopRecordingOnly(P::StopRecordingRecognition recordingEndTranslation,
                                           P::EndRecognition endRecognition) {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::StopRecordingOnly");
    const auto stop = P::BindStopRecordingRecognition(recordingEndTranslation);
    const auto end = P::BindEndRecognition(endRecognition);
    // Copied now because recording_ is cleared before the kind decides which end callback waits.
    const auto kind = recording_;
    if (!StopAndAnswer(stop, false)) return;
    recording_ = RecordingKind::None;
    // A streaming recording ends in its own event; the end slot waits for a plain one.
    if (kind == RecordingKind::Plain) recordEnds_.push_back({end, recordingConversation_});
}

void CsdkVoiceGMEAgency::OnRecordFileComplete(int code, const std::string& filePath) {
    // The event is matched by order, not by path: the oldest stopped recording gets it. If A and
    // then B were stopped, the first event answers A and the second B. An event with nothing
    // queued is answered with a default request. The entry leaves the queue before the callback
    // runs, so a new stop made there queues up normally.
    auto request = recordEnds_.empty() ? TextRequest{} : std::move(recordEnds_.front());
    if (!recordEnds_.empty()) recordEnds_.pop_front();
    const std::string msg = With("OnStreamingSpeechComplete code : ", code);
    if (code == VoiceCode::Ok) {
        P::NotifyEndRecognition(request.get(), request.conversation, kSucceed, msg, filePath);
        return;
    }
    LogVendorError(code);
    // A recording that was too short gets its own code so that the game can tell it from a real
    // failure; the file path is left empty in both cases.
    P::NotifyEndRecognition(request.get(), request.conversation,
                            code == VoiceCode::RecordAudioTooShort ? kTooShort : kError, msg, "");
}

void CsdkVoiceGMEAgency::StartRecordingWithStreamingRecognition(
    const std::string& filePath, CsdkConversationHandle conversation,
    P::StartRecordingRecognitionStreaming startRecordingRecognition,
    std::shared_ptr<SystemLanguageStruct> conf) {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::StartRecordingWithStreamingRecognition");
    const auto ticket = P::BindStartRecordingRecognitionStreaming(startRecordingRecognition);
    Status(CsdkVoiceAction::RecordStart, "");
    // The language check works on this local copy. An Unknown target language is filled in on the
    // caller's conf first and then copied; without a conf the system language is the target and
    // the other language keeps the struct's default. Unlike StartRecording, this method leaves
    // temp_conf alone, so a later upload still uses the languages of the last plain recording.
    SystemLanguageStruct languages;
    if (conf) {
        if (conf->TargetLanguage == SystemLanguage::Unknown)
            conf->TargetLanguage = engine::Application::systemLanguage();
        languages = *conf;
    } else {
        languages.TargetLanguage = engine::Application::systemLanguage();
    }
    // The pairing matters: TargetLanguage is the language spoken and SourceLanguage the one
    // translated into. OnUploadComplete passes them to SpeechToText in the same order.
    const std::string speech = CsdkGmeLanguageCodes::IsoCode(languages.TargetLanguage);
    const std::string translation = CsdkGmeLanguageCodes::IsoCode(languages.SourceLanguage);
    for (auto [language, code, status] :
         {std::tuple{languages.TargetLanguage, speech,
                     "StartRecordingWithStreamingRecognition error not support!"},
          std::tuple{languages.SourceLanguage, translation,
                     "StartRecordingWithStreamingRecognition error language not support!"}}) {
        // An empty code means that the language has no entry in the code table. The first such
        // language ends the call before the service is asked, so the caller gets one error even if
        // both are unsupported. Faroese as target, for example, is refused here.
        if (!code.empty()) continue;
        P::NotifyStartRecordingRecognitionStreaming(
            &ticket, conversation, kError,
            std::string(engine::SystemLanguageName(language)) + "  is not support!", "");
        Status(CsdkVoiceAction::RecordError, status);
        return;
    }
    const int ret =
        Vendor().Ptt().StartRecordingWithStreamingRecognition(filePath, speech, translation);
    if (ret == VoiceCode::Ok) {
        recording_ = RecordingKind::Streaming;
        recordingConversation_ = conversation;
        // No success is reported to the callback yet: the start waits here for the first running
        // report, a stop, a cancel or the uninit, whichever comes first. The path is kept so that
        // a report about another file is not taken for this one.
        streaming_ = StreamingStart{{ticket, conversation}, filePath};
        Status(CsdkVoiceAction::Recording, "StartRecordingWithStreamingRecognition");
        return;
    }
    const std::string msg = With("StartRecordingWithStreamingRecognition error : ", ret);
    P::NotifyStartRecordingRecognitionStreaming(&ticket, conversation, kError, msg, "");
    Status(CsdkVoiceAction::RecordError, msg);
}

void CsdkVoiceGMEAgency::OnStreamingRecognitionRunning(int code, const std::string&,
                                                       const std::string& filePath,
                                                       const std::string& text) {
    // Logged ahead of the match, so an error shows in the log even when no start is waiting for
    // it.
    if (code != VoiceCode::Ok) LogVendorError(code);
    // Only the start of the recording reported on hears it, and only its first report; the
    // slot as it stands may hold another recording's start.
    if (!streaming_ || streaming_->path != filePath) return;
    // Moved out and cleared before the callback runs; a streaming recording started from that
    // callback then keeps its own entry. It also makes later running reports of this recording
    // fall out at the test above.
    const StreamingStart request = std::move(*streaming_);
    streaming_.reset();
    if (code == VoiceCode::Ok) {
        P::NotifyStartRecordingRecognitionStreaming(request.get(), nullptr, kSucceed,
                                                    "OnStreamingRecisRunning", text);
        return;
    }
    P::NotifyStartRecordingRecognitionStreaming(request.get(), nullptr, kError,
                                                With("OnStreamingRecisRunning error : ", code), "");
}

void CsdkVoiceGMEAgency::StopRecording(P::StopRecordingRecognition recordingEndTranslation,
                                       P::TranslationEndRecognition translationEndRecognition) {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::StopRecording");
    const auto stop = P::BindStopRecordingRecognition(recordingEndTranslation);
    const auto end = P::BindTranslationEndRecognition(translationEndRecognition);
    // Copied for the same reason as in StopRecordingOnly, as the reset comes before the use.
    const auto kind = recording_;
    if (!StopAndAnswer(stop, true)) return;
    recording_ = RecordingKind::None;
    // A streaming recording ends in OnStreamingRecognitionComplete, which takes from this queue. A
    // plain one never raises that event, and an entry queued for it would shift the answers of
    // later recordings by one.
    if (kind == RecordingKind::Streaming) translationEnds_.push_back({end, recordingConversation_});
}

void CsdkVoiceGMEAgency::OnStreamingRecognitionComplete(int code, const std::string&,
                                                        const std::string&,
                                                        const std::string& text) {
    // Matched by order like the plain recordings, but on a separate queue, because the two kinds
    // of recording end in different events that may come in any order between them.
    auto request = translationEnds_.empty() ? TextRequest{} : std::move(translationEnds_.front());
    if (!translationEnds_.empty()) translationEnds_.pop_front();
    const std::string msg = With("OnStreamingSpeechComplete code : ", code);
    if (code == VoiceCode::Ok) {
        P::NotifyTranslationEndRecognition(request.get(), request.conversation, kSucceed, msg,
                                           text);
        return;
    }
    LogVendorError(code);
    P::NotifyTranslationEndRecognition(request.get(), request.conversation, kError, msg, "");
}

void CsdkVoiceGMEAgency::OnCancelRecording() {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::OnCancelRecording");
    const int ret = Vendor().Ptt().CancelRecording();
    // A cancelled recording queues no end callback, and no status is sent; only a streaming start
    // still waiting is told. If the service refuses, the state stays as it was and the recording
    // can still be stopped.
    if (ret == VoiceCode::Ok) {
        recording_ = RecordingKind::None;
        EndStreamingStart(kCancelled);
        return;
    }
    LogHelper::LogError([ret] { return std::to_string(ret); });
}

// The exchange empties the member before the callback, so a start is answered at most once,
// whether a stop, a cancel or a running report gets to it.
void CsdkVoiceGMEAgency::EndStreamingStart(const char* why) {
    if (auto streaming = std::exchange(streaming_, std::nullopt))
        P::NotifyStartRecordingRecognitionStreaming(streaming->get(), nullptr, kError, why, "");
}

// --- upload and speech-to-text ------------------------------------------------------------

void CsdkVoiceGMEAgency::UploadRecordedFile(const std::string& filePath,
                                            P::UploadRecordedFile onUploadRecordedFile) {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::UploadRecordedFile");
    UploadRequest request;
    request.ticket = P::BindUploadRecordedFile(onUploadRecordedFile);
    // The conversation is fixed at the request, so the answer goes to it even if the current one
    // has changed when the upload ends.
    request.conversation = P::m_ccHandle();
    request.path = filePath;
    // Copied by value: a StartRecording made during the upload can replace temp_conf without
    // changing the languages of this file.
    if (temp_conf) request.conf = *temp_conf;
    const int ret = Vendor().Ptt().UploadRecordedFile(filePath);
    if (ret != VoiceCode::Ok) {
        P::NotifyUploadRecordedFile(request.get(), request.conversation, kError,
                                    With("Upload Record File Error ", ret), "", filePath, "");
        return;
    }
    // Queued only once the service has accepted, as a refusal was answered above and must not be
    // answered again.
    uploads_.push_back(std::move(request));
}

void CsdkVoiceGMEAgency::OnUploadComplete(int code, const std::string& filePath,
                                          const std::string& fileId) {
    // Matched by path, so uploads may finish in any order. For two uploads of the same path the
    // older request is answered first.
    auto found = TakeFirst(uploads_, [&](const UploadRequest& r) { return r.path == filePath; });
    UploadRequest request;
    if (found) {
        request = std::move(*found);
    } else {
        // With no waiting request for the path, the conversation and languages of this moment are
        // used in place of remembered ones.
        request.conversation = P::m_ccHandle();
        request.path = filePath;
        if (temp_conf) request.conf = *temp_conf;
    }
    if (code != VoiceCode::Ok) {
        LogVendorError(code);
        P::NotifyUploadRecordedFile(request.get(), request.conversation, kError,
                                    With("OnUploadRecordFileResult Error ", code), "", filePath,
                                    "");
        return;
    }
    // A success code without a file id counts as a failure, since both speech-to-text and a
    // receiver's download need the id.
    if (fileId.empty()) {
        P::NotifyUploadRecordedFile(request.get(), request.conversation, kError,
                                    "OnUploadRecordFileResult fileid Null", "", filePath, "");
        return;
    }
    // With languages set the upload is not answered here. It moves on under its file id, and
    // OnSpeechToTextComplete gives the one answer, with the text. Without them the caller is
    // answered below with an empty text.
    if (request.conf) {
        // Copied out first because the next line moves the request into the map.
        const auto languages = *request.conf;
        // Entered before SpeechToText is called, so its event finds the request however soon it
        // comes.
        VoiceFileAddressMappingDic[fileId] = std::move(request);
        (void)Vendor().Ptt().SpeechToText(fileId,
                                          CsdkGmeLanguageCodes::IsoCode(languages.TargetLanguage),
                                          CsdkGmeLanguageCodes::IsoCode(languages.SourceLanguage));
        return;
    }
    engine::Debug::LogWarning("上传录制文件sucess!!!!" + filePath);
    P::NotifyUploadRecordedFile(request.get(), request.conversation, kSucceed,
                                With("OnUploadRecordFileResult Code ", code), fileId, filePath, "");
}

void CsdkVoiceGMEAgency::OnSpeechToTextComplete(int code, const std::string& fileId,
                                                const std::string& text) {
    UploadRequest request;
    // The entry is erased before the answer, so a second event for the same file id takes the
    // other branch, with the current conversation and an empty path.
    if (auto it = VoiceFileAddressMappingDic.find(fileId); it != VoiceFileAddressMappingDic.end()) {
        request = std::move(it->second);
        VoiceFileAddressMappingDic.erase(it);
    } else {
        request.conversation = P::m_ccHandle();
    }
    if (code == VoiceCode::Ok) {
        P::NotifyUploadRecordedFile(request.get(), request.conversation, kSucceed,
                                    With("OnUploadRecordFileResult Code ", code), fileId,
                                    request.path, text);
        return;
    }
    LogVendorError(code);
    // The upload itself had succeeded, so the file id and path still go out with the error and
    // just the text is empty.
    P::NotifyUploadRecordedFile(request.get(), request.conversation, kError,
                                With("OnUploadRecordFileResult SpeechToText Error ", code), fileId,
                                request.path, "");
}

// --- download and playback ----------------------------------------------------------------

void CsdkVoiceGMEAgency::DownloadRecordedFile(const std::string& fileID,
                                              const std::string& downloadFilePath,
                                              P::DownloadRecordedFile onDownloadRecordedFile) {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::DownloadRecordedFile");
    DownloadRequest request;
    request.ticket = P::BindDownloadRecordedFile(onDownloadRecordedFile);
    request.fileId = fileID;
    request.path = downloadFilePath;
    const int ret = Vendor().Ptt().DownloadRecordedFile(fileID, downloadFilePath);
    if (ret != VoiceCode::Ok) {
        P::NotifyDownloadRecordedFile(request.get(), kFail,
                                      With("DownLoad Record File Fail code: ", ret), "");
        return;
    }
    // Waits for OnDownloadComplete. A refused download has been answered above and is not queued.
    downloads_.push_back(std::move(request));
}

void CsdkVoiceGMEAgency::OnDownloadComplete(int code, const std::string& filePath,
                                            const std::string& fileId) {
    // Both the id and the path must match: one file downloaded to two places makes two requests,
    // and the id alone could answer the wrong one. An event without a match is answered with a
    // default request.
    auto request = TakeFirst(downloads_, [&](const DownloadRequest& r) {
                       return r.fileId == fileId && r.path == filePath;
                   }).value_or(DownloadRequest{});
    if (code == VoiceCode::Ok) {
        P::NotifyDownloadRecordedFile(request.get(), kSucceed, "Download Record File Success",
                                      filePath);
        return;
    }
    LogVendorError(code);
    P::NotifyDownloadRecordedFile(request.get(), kFail,
                                  With("DownLoad Record File Fail code: ", code), "");
}

void CsdkVoiceGMEAgency::PlayRecordedFile(const std::string& filePath,
                                          P::StartPlayRecordedFile onPlayRecordedFile,
                                          P::PlayFinishRecordedFile onPlayFinishRecordedFile) {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::PlayRecordedFile");
    // Two callbacks are bound: the start one is answered within this call, the finish one when
    // playback ends.
    const auto start = P::BindStartPlayRecordedFile(onPlayRecordedFile);
    PlayRequest finish;
    finish.ticket = P::BindPlayFinishRecordedFile(onPlayFinishRecordedFile);
    finish.path = filePath;
    Status(CsdkVoiceAction::PlayStart, "");
    const int ret = Vendor().Ptt().PlayRecordedFile(filePath);
    if (ret == VoiceCode::Ok) {
        P::NotifyStartPlayRecordedFile(&start, kSucceed, "Play Record File Success ");
        Status(CsdkVoiceAction::Playing, "");
        // The finish callback waits only for a playback that began; after a failed start the start
        // callback has the sole answer.
        plays_.push_back(std::move(finish));
        return;
    }
    P::NotifyStartPlayRecordedFile(&start, kFail, "Play Record File Error ");
    Status(CsdkVoiceAction::PlayError, With("Play Record File Error ", ret));
}

void CsdkVoiceGMEAgency::OnPlayComplete(int code, const std::string& filePath) {
    auto request = TakeFirst(plays_, [&](const PlayRequest& r) { return r.path == filePath; });
    // Points into the local request, so it stays valid through the callback and the removal below.
    // Null means that the event matched no playback waiting here, and then no file is removed.
    const PlayRequest* answered = request ? &*request : nullptr;
    if (code != VoiceCode::Ok) {
        LogVendorError(code);
        P::NotifyPlayFinishRecordedFile(answered ? answered->get() : nullptr, kError,
                                        With("Play Record File Error code: ", code));
        return;
    }
    // Answered before the removal, so the callback still finds the file. A playback that failed
    // returned above and keeps its file, which can be played again.
    P::NotifyPlayFinishRecordedFile(answered ? answered->get() : nullptr, kSucceed, "");
    // A played file is not kept; only the file this agency was asked to play is removed.
    if (answered) {
        // The overload with an error code does not throw when the file cannot be removed, and a
        // file already gone is no error.
        std::error_code ec;
        std::filesystem::remove(answered->path, ec);
    }
}

void CsdkVoiceGMEAgency::StopPlayFile() {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::StopPlayFile");
    // The result is not read, so PlayStop is sent in any case. The finish callback is not answered
    // here; its request stays in plays_ until a play event for that path or the uninit.
    Vendor().Ptt().StopPlayFile();
    Status(CsdkVoiceAction::PlayStop, "");
}

// --- queries ------------------------------------------------------------------------------

engine::SystemLanguage CsdkVoiceGMEAgency::QuerySystemLanguageByIso(const std::string& code, bool) {
    // The flag parameter is not read, here or in the reverse query below.
    return CsdkGmeLanguageCodes::Language(code);
}

std::string CsdkVoiceGMEAgency::QueryIsocodeBySystemLanguage(engine::SystemLanguage language,
                                                             bool) {
    return CsdkGmeLanguageCodes::IsoCode(language);
}

int CsdkVoiceGMEAgency::GetVoiceFileDuration(const std::string& filePath) {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::GetVoiceFileDuration");
    return Vendor().Ptt().GetVoiceFileDuration(filePath);
}

int CsdkVoiceGMEAgency::GetMicLevel() {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::GetMicLevel");
    return Vendor().Ptt().GetMicLevel();
}

int CsdkVoiceGMEAgency::CheckMicPermission() {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::CheckMicPermission");
    const int permission = Vendor().CheckMicPermission();
    // Keeps the result within the values of CsdkGMERecordPermission: 2 stays 2, while -1 or 7
    // becomes 1, which is VOICE_PERMISSION_Denied.
    return permission >= 0 && permission <= 3 ? permission : 1;
}

// Tears down without answering waiting requests, so ProxyUnInit has to come first where callers
// must hear that no answer will follow. The handlers are unbound before the service's context
// goes, so no event reaches this agency during the last two steps.
void CsdkVoiceGMEAgency::Dispose() {
    VORN_MAIN_THREAD_ONLY("CsdkVoiceGMEAgency::Dispose");
    _gmeEnginePollHelper.reset();
    VoiceFileAddressMappingDic.clear();
    ProxyDestroyBind();
    Vendor().DestroyContext();
    (void)Vendor().Uninit();
}

}  // namespace vorn::chat
