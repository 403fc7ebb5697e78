/*
 * Runs voice messages as a small state machine over at most one recording and one playback.
 * Requests check the SDK's gate and their own preconditions, then any failure set for that step,
 * and hand their outcome to the SDK's Later queue, so handlers run from a poll and not inside the
 * request. The poll calls Tick, which ends a recording at its limit or reports streaming words; a
 * manual stop goes through the same FinishRecording. Upload, download and speech-to-text also need
 * the authorisation set by ApplyAuthBuffer. All times are the SDK's audio time, which stands still
 * during a pause.
 */
#include "engine/voice/VoicePtt.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/voice/VoiceAuthBuffer.h"
#include "engine/voice/VoiceCode.h"
#include "engine/voice/VoiceSdk.h"
#include "engine/voice/WaveFile.h"

namespace vorn::engine::voice {
namespace {

// The first `count` words of the text.
std::string FirstWords(const std::string& text, int count) {
    // Words are split at whitespace and joined by single spaces, so "a  b c" with a count of 2
    // gives "a b". A count beyond the last word gives them all.
    std::istringstream in(text);
    std::string word, out;
    for (int i = 0; i < count && in >> word; ++i) out += (out.empty() ? "" : " ") + word;
    return out;
}

int WordCount(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    int n = 0;
    while (in >> word) ++n;
    return n;
}

}  // namespace

int VoicePtt::ApplyAuthBuffer(const std::vector<uint8_t>& authBuffer) {
    if (int gate = sdk_.Gate()) return gate;
    // Cleared before the checks, so a rejected buffer also ends an authorisation granted earlier.
    authorised_ = false;
    auto key = sdk_.AppKey();
    if (!key) return VoiceCode::AuthFailed;
    auto claims = VoiceAuthBuffer::Verify(authBuffer, *key);
    // The buffer must name this app and user and carry no room; one signed for a room is refused
    // here, while EnterRoom requires the room id to match.
    if (!claims || std::to_string(claims->appId) != sdk_.appId_ || claims->openId != sdk_.openId_ ||
        !claims->roomId.empty())
        return VoiceCode::AuthFailed;
    authorised_ = true;
    return VoiceCode::Ok;
}

int VoicePtt::BeginRecording(const std::string& filePath, bool streaming) {
    if (int gate = sdk_.Gate()) return gate;
    if (filePath.empty()) return VoiceCode::RecordParamNull;
    if (sdk_.micPermission_ != VoicePermission::Granted) return VoiceCode::RecordPermissionMicError;
    if (recording_) return VoiceCode::HasInTheState;
    // Taken after the argument and state checks, so a call they refuse does not use up the failure
    // set for this step.
    if (auto code = sdk_.TakeFailure(VoiceStep::StartRecording)) return *code;
    // The file must be writable now, not only at the stop.
    if (!std::ofstream(filePath, std::ios::binary | std::ios::trunc))
        return VoiceCode::RecordOpenFileError;
    Recording r;
    r.path = filePath;
    // Both times start equal, which puts the first streaming report at least one full interval
    // after the start.
    r.start = r.lastReport = sdk_.AudioNow();
    r.source = sdk_.options_.microphone;
    r.streaming = streaming;
    recording_ = std::move(r);
    return VoiceCode::Ok;
}

int VoicePtt::StartRecording(const std::string& filePath) {
    return BeginRecording(filePath, false);
}

int VoicePtt::StartRecordingWithStreamingRecognition(const std::string& filePath,
                                                     const std::string& speechLanguage,
                                                     const std::string& translationLanguage) {
    // Checked here as well as in BeginRecording so that the gate's code comes before the one for a
    // missing language.
    if (int gate = sdk_.Gate()) return gate;
    if (speechLanguage.empty()) return VoiceCode::InvalidArgument;
    const int code = BeginRecording(filePath, true);
    // BeginRecording creates the Recording, so the languages can be filled in only once it has
    // succeeded.
    if (code == VoiceCode::Ok) {
        recording_->speechLanguage = speechLanguage;
        recording_->translationLanguage = translationLanguage;
    }
    return code;
}

int64_t VoicePtt::RecordedSamples(const Recording& r) const {
    // The limit is applied here too because a poll may come late: with a limit of 60 s and a poll
    // at 61.5 s, the result is still 60 s of samples.
    const double seconds =
        std::min(sdk_.AudioNow() - r.start, sdk_.options_.maximumRecordingSeconds);
    return static_cast<int64_t>(
        std::llround(std::max(seconds, 0.0) * WaveFile::kDefaultSampleRate));
}

std::optional<std::string> VoicePtt::Recognise(const std::string& words, const std::string& speech,
                                               const std::string& translation) const {
    // Silence or a source without words counts as nothing recognised, without asking the speech
    // table.
    if (words.empty()) return std::nullopt;
    return sdk_.options_.speech->Recognise(words, speech, translation);
}

void VoicePtt::FinishRecording(const Recording& r) {
    const int64_t samples = RecordedSamples(r);
    int code = VoiceCode::Ok;
    std::error_code ec;
    // Both sides are in samples, so a recording of exactly the minimum length is kept.
    if (static_cast<double>(samples) <
        sdk_.options_.minimumRecordingSeconds * WaveFile::kDefaultSampleRate) {
        code = VoiceCode::RecordAudioTooShort;
        // BeginRecording has already created the file at this path, so it has to be deleted for
        // none to remain.
        std::filesystem::remove(r.path, ec);
    } else {
        WaveFile wave;
        wave.samples = r.source.Read(0, samples, wave.sampleRate);
        wave.words = r.source.words();
        if (!wave.Write(r.path)) code = VoiceCode::RecordOpenFileError;
    }
    if (!r.streaming) {
        // The path is captured by value because the Recording is gone by the time the event is
        // raised. When Tick ended the recording, the event can go out in the same poll.
        sdk_.Later(0, [this, code, path = r.path] { recordFileComplete.Raise(code, path); });
        return;
    }
    std::string fileId, text;
    // An earlier error keeps its code. Without authorisation the recording stays at its local path
    // and is not put into the store.
    if (code == VoiceCode::Ok && !authorised_) code = VoiceCode::UploadSignCheckFail;
    if (code == VoiceCode::Ok) {
        auto id = sdk_.options_.store->Put(r.path);
        if (!id) {
            code = VoiceCode::UploadFileAccessError;
        } else {
            fileId = *id;
            auto recognised = Recognise(r.source.words(), r.speechLanguage, r.translationLanguage);
            if (recognised)
                text = *recognised;
            else
                code = VoiceCode::SpeechRecognitionError;
        }
    }
    // A failure set for this step replaces only the code; a file id and text obtained above still
    // go out with the event.
    if (auto failure = sdk_.TakeFailure(VoiceStep::StreamingComplete)) code = *failure;
    sdk_.Later(0, [this, code, fileId, path = r.path, text] {
        streamingRecognitionComplete.Raise(code, fileId, path, text);
    });
}

void VoicePtt::ReportStreaming(Recording& r) {
    const double now = sdk_.AudioNow();
    if (r.reportFailed || now - r.lastReport < sdk_.options_.streamingIntervalSeconds) return;
    // Set to the present time rather than moved on by one interval, so a late poll does not cause
    // a burst: with an interval of 1 s and polls at 1.0 and 3.5, the next report comes at 4.5 or
    // later.
    r.lastReport = now;
    int code = VoiceCode::Ok;
    std::string partial;
    auto recognised = Recognise(r.source.words(), r.speechLanguage, r.translationLanguage);
    if (auto failure = sdk_.TakeFailure(VoiceStep::StreamingRunning)) {
        code = *failure;
    } else if (!recognised) {
        code = VoiceCode::SpeechRecognitionError;
    } else {
        // The count of reports is also the number of words sent, so each report adds one word: for
        // "one two three" they carry "one", "one two" and "one two three", then stop.
        if (r.reports >= WordCount(*recognised)) return;  // every word reported
        partial = FirstWords(*recognised, ++r.reports);
    }
    // A failed recognition is reported once per recording.
    if (code != VoiceCode::Ok) r.reportFailed = true;
    sdk_.Later(0, [this, code, path = r.path, partial] {
        streamingRecognitionRunning.Raise(code, "", path, partial);
    });
}

void VoicePtt::Tick() {
    if (!recording_) return;
    if (sdk_.AudioNow() - recording_->start >= sdk_.options_.maximumRecordingSeconds) {
        // Moved into a local first, since the reset destroys the stored recording and
        // FinishRecording still needs its data.
        const Recording r = std::move(*recording_);
        recording_.reset();
        FinishRecording(r);
        return;
    }
    if (recording_->streaming) ReportStreaming(*recording_);
}

int VoicePtt::StopRecording() {
    if (int gate = sdk_.Gate()) return gate;
    if (!recording_) return VoiceCode::RecordNotStarted;
    // A failure returned here leaves the recording running, so the caller can stop or cancel it
    // again.
    if (auto code = sdk_.TakeFailure(VoiceStep::StopRecording)) return *code;
    const Recording r = std::move(*recording_);
    recording_.reset();
    FinishRecording(r);
    return VoiceCode::Ok;
}

int VoicePtt::CancelRecording() {
    if (int gate = sdk_.Gate()) return gate;
    if (!recording_) return VoiceCode::RecordNotStarted;
    std::error_code ec;
    // Deletes the file made at the start; an error is ignored and the recording ends anyway.
    std::filesystem::remove(recording_->path, ec);
    recording_.reset();
    return VoiceCode::Ok;
}

int VoicePtt::UploadRecordedFile(const std::string& filePath) {
    if (int gate = sdk_.Gate()) return gate;
    if (!authorised_) return VoiceCode::UploadSignCheckFail;
    if (auto code = sdk_.TakeFailure(VoiceStep::Upload)) return *code;
    // The copy is made during the call and only the event waits for the transfer time, so later
    // changes to the local file do not affect the upload.
    auto id = sdk_.options_.store->Put(filePath);
    if (!id) return VoiceCode::UploadFileAccessError;
    // Decided now, not when the event is due. On a failure the event carries an empty id, although
    // the store has already taken its copy.
    const int code = sdk_.TakeFailure(VoiceStep::UploadComplete).value_or(VoiceCode::Ok);
    sdk_.Later(sdk_.options_.transferSeconds,
               [this, code, filePath, fileId = code == VoiceCode::Ok ? *id : std::string()] {
                   uploadComplete.Raise(code, filePath, fileId);
               });
    return VoiceCode::Ok;
}

int VoicePtt::DownloadRecordedFile(const std::string& fileId, const std::string& filePath) {
    if (int gate = sdk_.Gate()) return gate;
    if (!authorised_) return VoiceCode::DownloadSignCheckFail;
    if (fileId.empty() || filePath.empty()) return VoiceCode::InvalidArgument;
    if (auto code = sdk_.TakeFailure(VoiceStep::Download)) return *code;
    // Unlike the upload, the copy and the check for a set failure happen when the transfer is due,
    // so the local file is not written before then, and not at all if Uninit clears the queue.
    sdk_.Later(sdk_.options_.transferSeconds, [this, fileId, filePath] {
        int code = VoiceCode::Ok;
        if (auto failure = sdk_.TakeFailure(VoiceStep::DownloadComplete)) {
            code = *failure;
        } else if (auto got = sdk_.options_.store->Get(fileId, filePath); !got) {
            code = got.code() == VoiceFileStore::kUnknownId
                       ? VoiceCode::DownloadRemoteFileAccessError
                       : VoiceCode::DownloadFileAccessError;
        }
        downloadComplete.Raise(code, filePath, fileId);
    });
    return VoiceCode::Ok;
}

int VoicePtt::PlayRecordedFile(const std::string& filePath) {
    if (int gate = sdk_.Gate()) return gate;
    if (auto code = sdk_.TakeFailure(VoiceStep::Play)) return *code;
    auto wave = WaveFile::Read(filePath);
    if (!wave) return VoiceCode::PlayerOpenFileError;
    // Comes after the file has been read, so an unreadable file leaves the current playback
    // running.
    StopPlayFile();
    const uint64_t serial = ++playSerial_;
    playback_ = Playback{filePath, serial};
    sdk_.Later(static_cast<double>(wave->DurationMs()) / 1000.0, [this, serial, filePath] {
        // The end of a replaced or stopped playback stays queued and must do nothing: if file A
        // has serial 1 and B then starts with serial 2, A's end finds 2 and returns.
        if (!playback_ || playback_->serial != serial) return;
        // Cleared before the event is raised, so a handler sees playback as ended and can start
        // the next file.
        playback_.reset();
        const int code = sdk_.TakeFailure(VoiceStep::PlayComplete).value_or(VoiceCode::Ok);
        playComplete.Raise(code, filePath);
    });
    return VoiceCode::Ok;
}

void VoicePtt::StopPlayFile() {
    if (sdk_.Gate() != VoiceCode::Ok || !playback_) return;
    std::string path = std::move(playback_->path);
    playback_.reset();
    sdk_.Later(0, [this, path] { playComplete.Raise(VoiceCode::UserCanceled, path); });
}

int VoicePtt::SpeechToText(const std::string& fileId, const std::string& speechLanguage,
                           const std::string& translationLanguage) {
    // Past the gate the call answers Ok; the problems found below reach the caller through the
    // event. The recognition itself is done now and its result held for the transfer time.
    if (int gate = sdk_.Gate()) return gate;
    int code = VoiceCode::Ok;
    std::string text;
    if (!authorised_) {
        code = VoiceCode::SpeechSignCheckFail;
    } else if (speechLanguage.empty()) {
        code = VoiceCode::SpeechParamNull;
    } else if (auto failure = sdk_.TakeFailure(VoiceStep::SpeechToText)) {
        code = *failure;
    } else {
        auto stored = sdk_.options_.store->StoredPath(fileId);
        // An unknown id is turned into a failed read, so it shares the branch for a stored file
        // that cannot be read.
        auto wave = stored ? WaveFile::Read(*stored) : Result<WaveFile>::Fail(1, "unknown id");
        if (!wave) {
            code = VoiceCode::SpeechInternalError;
        } else if (auto recognised = Recognise(wave->words, speechLanguage, translationLanguage)) {
            text = *recognised;
        } else {
            code = VoiceCode::SpeechRecognitionError;
        }
    }
    sdk_.Later(sdk_.options_.transferSeconds,
               [this, code, fileId, text] { speechToTextComplete.Raise(code, fileId, text); });
    return VoiceCode::Ok;
}

int VoicePtt::GetVoiceFileDuration(const std::string& filePath) const {
    auto wave = WaveFile::Read(filePath);
    return wave ? static_cast<int>(wave->DurationMs()) : 0;
}

int VoicePtt::GetMicLevel() const {
    if (!recording_) return 0;
    // The level is taken at the current end of the recording, which stays put during a pause.
    return recording_->source.Level(RecordedSamples(*recording_), WaveFile::kDefaultSampleRate);
}

void VoicePtt::Abort() {
    // An unfinished recording would leave its file behind, so it is deleted. Events already queued
    // are dropped by Uninit, which calls this and then clears the queue.
    if (recording_) {
        std::error_code ec;
        std::filesystem::remove(recording_->path, ec);
    }
    recording_.reset();
    playback_.reset();
    authorised_ = false;
}

}  // namespace vorn::engine::voice
