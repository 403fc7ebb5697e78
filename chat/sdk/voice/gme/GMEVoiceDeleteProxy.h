#pragma once

#include <memory>
#include <string>

#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkResultSlot.h"

namespace vorn::chat {

using CsdkConversationHandle = std::shared_ptr<CsdkChatConversation>;

// The one-shot result slots of the voice agency. Each operation binds its slot and keeps the
// ticket; the answer reaches exactly that request's callback, so overlapping requests on one
// slot each get their own answer (the foundation's slot rules). The plain Notify forms answer
// whatever the slot holds, with the conversation of the last recording start (m_ccHandle).
// Answers come at once on the main thread (through the main-thread queue from any other). A
// callback that throws is reported on the console; the events after it still arrive.
class GMEVoiceDeleteProxy {
public:
    using StartRecordingRecognition = Delegate<int, CsdkConversationHandle, std::string>;
    using StopRecordingRecognition = Delegate<int, CsdkConversationHandle, std::string>;
    // code, conversation, msg, filePath
    using EndRecognition = Delegate<int, CsdkConversationHandle, std::string, std::string>;
    // code, conversation, msg, translation
    using TranslationEndRecognition =
        Delegate<int, CsdkConversationHandle, std::string, std::string>;
    // code, conversation, msg, result
    using StartRecordingRecognitionStreaming =
        Delegate<int, CsdkConversationHandle, std::string, std::string>;
    // code, conversation, msg, fileID, path, translateResult
    using UploadRecordedFile =
        Delegate<int, CsdkConversationHandle, std::string, std::string, std::string, std::string>;
    using DownloadRecordedFile = Delegate<int, std::string, std::string>;  // code, msg, path
    using StartPlayRecordedFile = Delegate<int, std::string>;
    using PlayFinishRecordedFile = Delegate<int, std::string>;

    using StartSlot = CsdkResultSlot<int, CsdkConversationHandle, std::string>;
    using TextSlot = CsdkResultSlot<int, CsdkConversationHandle, std::string, std::string>;
    using UploadSlot = CsdkResultSlot<int, CsdkConversationHandle, std::string, std::string,
                                      std::string, std::string>;
    using DownloadSlot = CsdkResultSlot<int, std::string, std::string>;
    using PlaySlot = CsdkResultSlot<int, std::string>;

    static CsdkConversationHandle m_ccHandle();

    // Also sets m_ccHandle.
    static StartSlot::Ticket BindStartRecordingRecognition(CsdkConversationHandle conversation,
                                                           StartRecordingRecognition callback);
    static StartSlot::Ticket BindStopRecordingRecognition(StopRecordingRecognition callback);
    static TextSlot::Ticket BindEndRecognition(EndRecognition callback);
    static TextSlot::Ticket BindTranslationEndRecognition(TranslationEndRecognition callback);
    static TextSlot::Ticket BindStartRecordingRecognitionStreaming(
        StartRecordingRecognitionStreaming callback);
    static UploadSlot::Ticket BindUploadRecordedFile(UploadRecordedFile callback);
    static DownloadSlot::Ticket BindDownloadRecordedFile(DownloadRecordedFile callback);
    static PlaySlot::Ticket BindStartPlayRecordedFile(StartPlayRecordedFile callback);
    static PlaySlot::Ticket BindPlayFinishRecordedFile(PlayFinishRecordedFile callback);

    // A request's answer; a null request answers what the slot holds, with m_ccHandle where
    // the callback takes a conversation.
    static void NotifyStartRecordingRecognition(const StartSlot::Ticket* request,
                                                CsdkConversationHandle conversation, int code,
                                                std::string msg);
    static void NotifyStopRecordingRecognition(const StartSlot::Ticket* request,
                                               CsdkConversationHandle conversation, int code,
                                               std::string msg);
    static void NotifyEndRecognition(const TextSlot::Ticket* request,
                                     CsdkConversationHandle conversation, int code, std::string msg,
                                     std::string filePath);
    static void NotifyTranslationEndRecognition(const TextSlot::Ticket* request,
                                                CsdkConversationHandle conversation, int code,
                                                std::string msg, std::string translation);
    // The conversation is given here in every form.
    static void NotifyStartRecordingRecognitionStreaming(const TextSlot::Ticket* request,
                                                         CsdkConversationHandle conversation,
                                                         int code, std::string msg,
                                                         std::string result);
    static void NotifyUploadRecordedFile(const UploadSlot::Ticket* request,
                                         CsdkConversationHandle conversation, int code,
                                         std::string msg, std::string fileID, std::string path,
                                         std::string translateResult);
    static void NotifyDownloadRecordedFile(const DownloadSlot::Ticket* request, int code,
                                           std::string msg, std::string downloadPath);
    static void NotifyStartPlayRecordedFile(const PlaySlot::Ticket* request, int code,
                                            std::string msg);
    static void NotifyPlayFinishRecordedFile(const PlaySlot::Ticket* request, int code,
                                             std::string msg);

    // Empties every slot and m_ccHandle.
    static void CleanDelegate();
};

}  // namespace vorn::chat
