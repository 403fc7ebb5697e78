#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/voice/AudioSource.h"
#include "engine/voice/VoiceEvent.h"

namespace vorn::engine::voice {

class VoiceSdk;

// Voice messages of the voice service: recording from the microphone into a file, upload to
// and download from the service's file store, playback, and speech-to-text. A recording's
// length is the audio time between its start and its stop; playback ends one file duration
// after it started. Every call that answers a code answers as VoiceSdk's calls do, and the
// outcome of a request arrives as one of the events below at a later poll. Owned by its
// VoiceSdk; main thread only.
class VoicePtt {
public:
    explicit VoicePtt(VoiceSdk& sdk) : sdk_(sdk) {}
    VoicePtt(const VoicePtt&) = delete;
    VoicePtt& operator=(const VoicePtt&) = delete;

    // Signed buffer for voice messages (no room); 7006 when not signed for this app and open
    // id. Upload, download and speech-to-text need it.
    int ApplyAuthBuffer(const std::vector<uint8_t>& authBuffer);
    bool isAuthorised() const { return authorised_; }

    // 4102 without microphone permission, 1003 while recording, 4101 when the file cannot be
    // made.
    int StartRecording(const std::string& filePath);
    // As StartRecording, and reports the words heard so far every streaming interval; the
    // stop uploads the file and recognises it.
    int StartRecordingWithStreamingRecognition(const std::string& filePath,
                                               const std::string& speechLanguage,
                                               const std::string& translationLanguage);
    // 4104 when not recording. The file is written now; recordFileComplete (or
    // streamingRecognitionComplete) reports it, with 4103 for a recording shorter than the
    // minimum (no file is kept).
    int StopRecording();
    // Ends the recording without a file or an event.
    int CancelRecording();
    bool isRecording() const { return recording_.has_value(); }

    // 8194 before the authentication buffer, 8193 when the file cannot be read.
    int UploadRecordedFile(const std::string& filePath);
    // 12290 before the authentication buffer; downloadComplete reports 12292 for an id the
    // store did not issue, 12289 when the local file cannot be written.
    int DownloadRecordedFile(const std::string& fileId, const std::string& filePath);
    // 20484 for a file that is not a readable voice file. A playback still running ends
    // with 7013.
    int PlayRecordedFile(const std::string& filePath);
    // The playback ends with 7013.
    void StopPlayFile();
    bool playing() const { return playback_.has_value(); }
    // speechToTextComplete reports the text, or 32776 before the authentication buffer, 32784
    // without a speech language, 32769 for an unknown id, 32785 when nothing was recognised.
    int SpeechToText(const std::string& fileId, const std::string& speechLanguage,
                     const std::string& translationLanguage);
    // Milliseconds; 0 for a file that cannot be read.
    int GetVoiceFileDuration(const std::string& filePath) const;
    // Loudness 0 to 100 while recording, else 0.
    int GetMicLevel() const;

    VoiceEvent<int, std::string> recordFileComplete;  // code, file path
    // code, file id, file path, text
    VoiceEvent<int, std::string, std::string, std::string> streamingRecognitionComplete;
    VoiceEvent<int, std::string, std::string, std::string> streamingRecognitionRunning;
    VoiceEvent<int, std::string, std::string> downloadComplete;      // code, file path, file id
    VoiceEvent<int, std::string> playComplete;                       // code, file path
    VoiceEvent<int, std::string, std::string> uploadComplete;        // code, file path, file id
    VoiceEvent<int, std::string, std::string> speechToTextComplete;  // code, file id, text

private:
    friend class VoiceSdk;
    struct Recording {
        std::string path;
        double start = 0;
        AudioSource source = AudioSource::Silence();
        bool streaming = false;
        std::string speechLanguage, translationLanguage;
        double lastReport = 0;
        int reports = 0;
        bool reportFailed = false;
    };
    struct Playback {
        std::string path;
        uint64_t serial = 0;
    };

    int BeginRecording(const std::string& filePath, bool streaming);
    // Writes the file and queues its completion event.
    void FinishRecording(const Recording& recording);
    void ReportStreaming(Recording& recording);
    std::optional<std::string> Recognise(const std::string& words, const std::string& speech,
                                         const std::string& translation) const;
    int64_t RecordedSamples(const Recording& recording) const;
    // Per poll, before the events: the recording limit and the streaming reports.
    void Tick();
    // Uninit: everything ends without events.
    void Abort();

    VoiceSdk& sdk_;
    bool authorised_ = false;
    std::optional<Recording> recording_;
    std::optional<Playback> playback_;
    uint64_t playSerial_ = 0;
};

}  // namespace vorn::engine::voice
