/*
 * Declares the contract for recording, recognising, transferring and playing voice messages.
 * Operations with a delayed outcome take callbacks of the proxy's delegate types, while the
 * language lookups, duration and microphone level return their value directly. A recording is
 * opened by one of two start calls and ended by a stop call or a cancel.
 */
#pragma once

#include <memory>
#include <string>

#include "chat/sdk/language/SystemLanguageStruct.h"
#include "chat/sdk/voice/gme/GMEVoiceDeleteProxy.h"

namespace vorn::chat {

// The voice operations the game calls on the agency, on the main thread. Results reach the
// callbacks given here (GMEVoiceDeleteProxy's slots) and the voice-status watchers.
class IGMEVoiceBehavior {
public:
    using P = GMEVoiceDeleteProxy;
    virtual ~IGMEVoiceBehavior() = default;

    // conf (none allowed) asks for speech-to-text after the upload of this recording.
    virtual void StartRecording(const std::string& filePath, CsdkConversationHandle conversation,
                                P::StartRecordingRecognition startRecordingRecognition,
                                std::shared_ptr<SystemLanguageStruct> conf) = 0;
    // Default arguments of a virtual call come from the static type, so an override should repeat
    // the same isRuntime default. The same goes for the reverse lookup below.
    virtual engine::SystemLanguage QuerySystemLanguageByIso(const std::string& code,
                                                            bool isRuntime = false) = 0;
    virtual std::string QueryIsocodeBySystemLanguage(engine::SystemLanguage language,
                                                     bool isRuntime = false) = 0;
    // The second callback carries the file path, where StopRecording's carries the translation.
    // Both are the same Delegate type, so the compiler won't catch a swap.
    virtual void StopRecordingOnly(P::StopRecordingRecognition recordingEndTranslation,
                                   P::EndRecognition endRecognition) = 0;
    virtual void StartRecordingWithStreamingRecognition(
        const std::string& filePath, CsdkConversationHandle conversation,
        P::StartRecordingRecognitionStreaming startRecordingRecognition,
        std::shared_ptr<SystemLanguageStruct> conf) = 0;
    virtual void StopRecording(P::StopRecordingRecognition recordingEndTranslation,
                               P::TranslationEndRecognition translationEndRecognition) = 0;
    virtual void DownloadRecordedFile(const std::string& fileID,
                                      const std::string& downloadFilePath,
                                      P::DownloadRecordedFile onDownloadRecordedFile) = 0;
    // Both callbacks have the same type too, so their order matters: playback start first, then
    // finish.
    virtual void PlayRecordedFile(const std::string& filePath,
                                  P::StartPlayRecordedFile onPlayRecordedFile,
                                  P::PlayFinishRecordedFile onPlayFinishRecordedFile) = 0;
    virtual void StopPlayFile() = 0;
    // The callback also receives a conversation, though none is passed here.
    virtual void UploadRecordedFile(const std::string& filePath,
                                    P::UploadRecordedFile onUploadRecordedFile) = 0;
    virtual void OnCancelRecording() = 0;
    virtual int GetVoiceFileDuration(const std::string& filePath) = 0;
    virtual int GetMicLevel() = 0;
};

}  // namespace vorn::chat
