#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/sdk/voice/CsdkVoicePrototype.h"
#include "chat/sdk/voice/gme/GmeEnginePollHelper.h"
#include "chat/sdk/voice/gme/IGMEVoiceBehavior.h"
#include "engine/voice/VoiceEvent.h"

namespace vorn::chat {

// The chat SDK's voice agency over the vendor voice service: push-to-talk voice messages
// (record, upload with optional speech-to-text, download, play), streaming recognition while
// recording, and the service's lifecycle during login and sign-out.
//
// Every request remembers what it was called with (its callback's ticket, the conversation
// and the language pair current then), and the service's completion event answers the
// request it belongs to: by file path for uploads and playback, by file id and path for
// downloads, in order for recordings. An event no request is waiting for answers the slot as
// it stands, except a streaming report: only the start of its own recording hears that.
// Main thread only, as the voice service.
class CsdkVoiceGMEAgency : public CsdkVoicePrototype, public IGMEVoiceBehavior {
public:
    CsdkVoiceGMEAgency() = default;
    // Unsubscribes its handlers.
    ~CsdkVoiceGMEAgency() override = default;

    // Subscribes the seven completion handlers once; again only after ProxyDestroyBind (or
    // when the service was replaced).
    void ProxyStartBind() override;
    void ProxyDestroyBind() override;
    void ProxyCreateHelper() override;
    void ProxyInit(const CsdkVoiceAgencyInitArg& arg) override;
    void ProxyUnInit() override;
    std::shared_ptr<CsdkVoicePrototype> Agency() override { return shared_from_this(); }

    void StartRecording(const std::string& filePath, CsdkConversationHandle conversation,
                        P::StartRecordingRecognition startRecordingRecognition,
                        std::shared_ptr<SystemLanguageStruct> conf) override;
    engine::SystemLanguage QuerySystemLanguageByIso(const std::string& code,
                                                    bool isRuntime = false) override;
    std::string QueryIsocodeBySystemLanguage(engine::SystemLanguage language,
                                             bool isRuntime = false) override;
    void StopRecordingOnly(P::StopRecordingRecognition recordingEndTranslation,
                           P::EndRecognition endRecognition) override;
    void StartRecordingWithStreamingRecognition(
        const std::string& filePath, CsdkConversationHandle conversation,
        P::StartRecordingRecognitionStreaming startRecordingRecognition,
        std::shared_ptr<SystemLanguageStruct> conf) override;
    void StopRecording(P::StopRecordingRecognition recordingEndTranslation,
                       P::TranslationEndRecognition translationEndRecognition) override;
    void DownloadRecordedFile(const std::string& fileID, const std::string& downloadFilePath,
                              P::DownloadRecordedFile onDownloadRecordedFile) override;
    void PlayRecordedFile(const std::string& filePath, P::StartPlayRecordedFile onPlayRecordedFile,
                          P::PlayFinishRecordedFile onPlayFinishRecordedFile) override;
    void StopPlayFile() override;
    void UploadRecordedFile(const std::string& filePath,
                            P::UploadRecordedFile onUploadRecordedFile) override;
    void OnCancelRecording() override;
    int GetVoiceFileDuration(const std::string& filePath) override;
    int GetMicLevel() override;

    // The service's value 0 to 3 (CsdkGMERecordPermission); any other reads as denied (1).
    int CheckMicPermission();
    // Unsubscribes, destroys the service's context and un-initialises it.
    void Dispose();

    std::shared_ptr<GmeEnginePollHelper> pollHelper() const { return _gmeEnginePollHelper; }

private:
    template <class Ticket>
    struct Request {
        std::optional<Ticket> ticket;  // none: answer the slot as it stands
        CsdkConversationHandle conversation;
        const Ticket* get() const { return ticket ? &*ticket : nullptr; }
    };
    using TextRequest = Request<P::TextSlot::Ticket>;
    struct UploadRequest : Request<P::UploadSlot::Ticket> {
        std::string path;
        std::optional<SystemLanguageStruct> conf;  // speech-to-text follows when set
    };
    struct DownloadRequest : Request<P::DownloadSlot::Ticket> {
        std::string fileId, path;
    };
    struct PlayRequest : Request<P::PlaySlot::Ticket> {
        std::string path;
    };
    // A streaming start waiting for the first report of its recording (by its file).
    struct StreamingStart : TextRequest {
        std::string path;
    };
    enum class RecordingKind { None, Plain, Streaming };

    void OnRecordFileComplete(int code, const std::string& filePath);
    void OnStreamingRecognitionComplete(int code, const std::string& fileId,
                                        const std::string& filePath, const std::string& text);
    void OnStreamingRecognitionRunning(int code, const std::string& fileId,
                                       const std::string& filePath, const std::string& text);
    void OnDownloadComplete(int code, const std::string& filePath, const std::string& fileId);
    void OnPlayComplete(int code, const std::string& filePath);
    void OnUploadComplete(int code, const std::string& filePath, const std::string& fileId);
    void OnSpeechToTextComplete(int code, const std::string& fileId, const std::string& text);

    // Stops the recording; answers the stop slot and the status, true when it stopped.
    bool StopAndAnswer(const P::StartSlot::Ticket& stopTicket, bool logFailure);
    // A streaming start still waiting for its first report will not get one: it hears why,
    // once.
    void EndStreamingStart(const char* why);

    std::shared_ptr<GmeEnginePollHelper> _gmeEnginePollHelper;
    std::shared_ptr<SystemLanguageStruct> temp_conf;
    // File id -> the upload waiting for its speech-to-text.
    std::map<std::string, UploadRequest> VoiceFileAddressMappingDic;

    RecordingKind recording_ = RecordingKind::None;
    CsdkConversationHandle recordingConversation_;
    std::deque<TextRequest> recordEnds_;       // stopped plain recordings
    std::deque<TextRequest> translationEnds_;  // stopped streaming recordings
    std::optional<StreamingStart> streaming_;
    std::deque<UploadRequest> uploads_;
    std::deque<DownloadRequest> downloads_;
    std::deque<PlayRequest> plays_;

    std::vector<engine::voice::VoiceSubscription> subscriptions_;
};

}  // namespace vorn::chat
