/*
 * Holds the process-wide callback slots for voice recording, upload, download and playback, and
 * delivers results to them. A Bind call stores a callback in its slot and returns a ticket; the
 * matching Notify call takes a pointer to that ticket to answer that request, or null to answer
 * the slot as it stands. Both sides meet in one shared set of slots, which also keeps the
 * conversation of the latest recording start for answers that have no request. CleanDelegate
 * empties the slots and that conversation together.
 */
#include "chat/sdk/voice/gme/GMEVoiceDeleteProxy.h"

#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {
namespace {

// Several slots share a type: start and stop, the three text slots, and play and playFinish. The
// compiler therefore accepts a ticket from one in a Notify call for another, so callers must pair
// each ticket with the slot that issued it.
struct Slots {
    GMEVoiceDeleteProxy::StartSlot start, stop;
    GMEVoiceDeleteProxy::TextSlot end, translationEnd, streaming;
    GMEVoiceDeleteProxy::UploadSlot upload;
    GMEVoiceDeleteProxy::DownloadSlot download;
    GMEVoiceDeleteProxy::PlaySlot play, playFinish;

    // Guards the conversation only; the slots are bound, invoked and cleaned without it.
    Mutex mutex;
    CsdkConversationHandle ccHandle GUARDED_BY(mutex);
};

// The local static is built on first use, and C++ makes that construction thread-safe, so no
// caller depends on static initialisation order.
Slots& S() {
    static Slots s;
    return s;
}

// Returns a copy, so the lock is released before the caller passes the conversation to a callback.
// A callback may then bind a new recording start, which takes the same mutex, without deadlocking.
CsdkConversationHandle Handle() {
    auto& s = S();
    MutexLock lock(s.mutex);
    return s.ccHandle;
}

// Calls the request's callback (or the slot's) and keeps a game fault from ending the poll
// that delivered the event.
template <class Slot, class... A>
void Answer(Slot& slot, const char* name, const typename Slot::Ticket* request, A&&... args) {
    // Only one of the two branches runs, so the arguments are forwarded, and possibly moved from,
    // once.
    try {
        if (request)
            slot.Invoke(*request, std::forward<A>(args)...);
        else
            slot.Invoke(std::forward<A>(args)...);
    } catch (...) {
        // The name tells the slots apart in the log, for example
        // "GMEVoiceDeleteProxy.EndRecognition callback error = ". The exception is described here
        // because std::current_exception is only set while the handler is running.
        engine::Debug::LogError(std::string("GMEVoiceDeleteProxy.") + name + " callback error = " +
                                engine::Debug::Describe(std::current_exception()));
    }
}

}  // namespace

CsdkConversationHandle GMEVoiceDeleteProxy::m_ccHandle() {
    return Handle();
}

// The only bind that records a conversation. If A is bound and then B, the stored one is B: a
// notification without a request reports B, while one carrying A's ticket reports the conversation
// its caller passes in.
GMEVoiceDeleteProxy::StartSlot::Ticket GMEVoiceDeleteProxy::BindStartRecordingRecognition(
    CsdkConversationHandle conversation, StartRecordingRecognition callback) {
    auto& s = S();
    {
        // The inner scope ends the lock before the slot is touched.
        MutexLock lock(s.mutex);
        s.ccHandle = std::move(conversation);
    }
    return s.start.Bind(std::move(callback));
}

GMEVoiceDeleteProxy::StartSlot::Ticket GMEVoiceDeleteProxy::BindStopRecordingRecognition(
    StopRecordingRecognition callback) {
    return S().stop.Bind(std::move(callback));
}

GMEVoiceDeleteProxy::TextSlot::Ticket GMEVoiceDeleteProxy::BindEndRecognition(
    EndRecognition callback) {
    return S().end.Bind(std::move(callback));
}

GMEVoiceDeleteProxy::TextSlot::Ticket GMEVoiceDeleteProxy::BindTranslationEndRecognition(
    TranslationEndRecognition callback) {
    return S().translationEnd.Bind(std::move(callback));
}

// Takes no conversation and leaves the stored one as it was, so a streaming start does not change
// what m_ccHandle returns.
GMEVoiceDeleteProxy::TextSlot::Ticket GMEVoiceDeleteProxy::BindStartRecordingRecognitionStreaming(
    StartRecordingRecognitionStreaming callback) {
    return S().streaming.Bind(std::move(callback));
}

GMEVoiceDeleteProxy::UploadSlot::Ticket GMEVoiceDeleteProxy::BindUploadRecordedFile(
    UploadRecordedFile callback) {
    return S().upload.Bind(std::move(callback));
}

GMEVoiceDeleteProxy::DownloadSlot::Ticket GMEVoiceDeleteProxy::BindDownloadRecordedFile(
    DownloadRecordedFile callback) {
    return S().download.Bind(std::move(callback));
}

GMEVoiceDeleteProxy::PlaySlot::Ticket GMEVoiceDeleteProxy::BindStartPlayRecordedFile(
    StartPlayRecordedFile callback) {
    return S().play.Bind(std::move(callback));
}

GMEVoiceDeleteProxy::PlaySlot::Ticket GMEVoiceDeleteProxy::BindPlayFinishRecordedFile(
    PlayFinishRecordedFile callback) {
    return S().playFinish.Bind(std::move(callback));
}

// With a null request the conversation argument is ignored and the stored one is used instead. The
// choice is made while the arguments are evaluated, before Answer is entered.
void GMEVoiceDeleteProxy::NotifyStartRecordingRecognition(const StartSlot::Ticket* request,
                                                          CsdkConversationHandle conversation,
                                                          int code, std::string msg) {
    Answer(S().start, "StartRecordingRecognition", request, code,
           request ? std::move(conversation) : Handle(), std::move(msg));
}

void GMEVoiceDeleteProxy::NotifyStopRecordingRecognition(const StartSlot::Ticket* request,
                                                         CsdkConversationHandle conversation,
                                                         int code, std::string msg) {
    Answer(S().stop, "StopRecordingRecognition", request, code,
           request ? std::move(conversation) : Handle(), std::move(msg));
}

void GMEVoiceDeleteProxy::NotifyEndRecognition(const TextSlot::Ticket* request,
                                               CsdkConversationHandle conversation, int code,
                                               std::string msg, std::string filePath) {
    Answer(S().end, "EndRecognition", request, code, request ? std::move(conversation) : Handle(),
           std::move(msg), std::move(filePath));
}

void GMEVoiceDeleteProxy::NotifyTranslationEndRecognition(const TextSlot::Ticket* request,
                                                          CsdkConversationHandle conversation,
                                                          int code, std::string msg,
                                                          std::string translation) {
    Answer(S().translationEnd, "TranslationEndRecognition", request, code,
           request ? std::move(conversation) : Handle(), std::move(msg), std::move(translation));
}

// Unlike the other notifications that carry a conversation, this one passes on the caller's value
// even when request is null, because the stored conversation belongs to plain recording starts.
void GMEVoiceDeleteProxy::NotifyStartRecordingRecognitionStreaming(
    const TextSlot::Ticket* request, CsdkConversationHandle conversation, int code, std::string msg,
    std::string result) {
    Answer(S().streaming, "StartRecordingRecognitionStreaming", request, code,
           std::move(conversation), std::move(msg), std::move(result));
}

void GMEVoiceDeleteProxy::NotifyUploadRecordedFile(const UploadSlot::Ticket* request,
                                                   CsdkConversationHandle conversation, int code,
                                                   std::string msg, std::string fileID,
                                                   std::string path, std::string translateResult) {
    // Must come before the Answer call, which moves path away.
    engine::Debug::Log("上传语音path=========" + path);
    Answer(S().upload, "UploadRecordedFile", request, code,
           request ? std::move(conversation) : Handle(), std::move(msg), std::move(fileID),
           std::move(path), std::move(translateResult));
}

// Download and playback answers carry no conversation, so they never read the stored one.
void GMEVoiceDeleteProxy::NotifyDownloadRecordedFile(const DownloadSlot::Ticket* request, int code,
                                                     std::string msg, std::string downloadPath) {
    Answer(S().download, "DownloadRecordedFile", request, code, std::move(msg),
           std::move(downloadPath));
}

void GMEVoiceDeleteProxy::NotifyStartPlayRecordedFile(const PlaySlot::Ticket* request, int code,
                                                      std::string msg) {
    Answer(S().play, "StartPlayRecordedFile", request, code, std::move(msg));
}

void GMEVoiceDeleteProxy::NotifyPlayFinishRecordedFile(const PlaySlot::Ticket* request, int code,
                                                       std::string msg) {
    Answer(S().playFinish, "PlayFinishRecordedFile", request, code, std::move(msg));
}

// Every slot in Slots is cleaned here by name, so a newly added slot needs its own line or its
// callback outlives the cleanup.
void GMEVoiceDeleteProxy::CleanDelegate() {
    auto& s = S();
    s.start.Clean();
    s.stop.Clean();
    s.end.Clean();
    s.translationEnd.Clean();
    s.streaming.Clean();
    s.upload.Clean();
    s.download.Clean();
    s.play.Clean();
    s.playFinish.Clean();
    // Taken only after the slots are cleaned, since it protects just the conversation. Once that
    // is reset, an answer without a request gets the reset handle until the next recording start
    // is bound.
    MutexLock lock(s.mutex);
    s.ccHandle.reset();
}

}  // namespace vorn::chat
