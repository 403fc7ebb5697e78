/*
 * Stores a copy of each room request under its custom id and later replays it by its concrete
 * type. The three public append methods feed one private Append, and the function from DoJob runs
 * DoChatRoomTask, which reads the list, replays the records and then removes them.
 */
#include "chat/data/workers/CsdkChatRoomDelayedTaskWorker.h"

#include <vector>

namespace vorn::chat {

std::function<void()> CsdkChatRoomDelayedTaskWorker::DoJob() {
    // The captured pointer keeps the worker alive for as long as the timer holds the function. The
    // worker must already be owned by a shared_ptr, or shared_from_this throws.
    auto self = std::static_pointer_cast<CsdkChatRoomDelayedTaskWorker>(shared_from_this());
    return [self] { self->DoChatRoomTask(); };
}

void CsdkChatRoomDelayedTaskWorker::Dispose() {
    m_disposed.store(true);
    _tryList.Clean();
}

void CsdkChatRoomDelayedTaskWorker::AppendRoomCreate(const CsdkChatRoomCreatArg& args) {
    Append(std::make_shared<const CsdkChatRoomCreatArg>(args));
}

void CsdkChatRoomDelayedTaskWorker::AppendRoomJoin(const CsdkChatRoomJoinArg& args) {
    Append(std::make_shared<const CsdkChatRoomJoinArg>(args));
}

void CsdkChatRoomDelayedTaskWorker::AppendRoomQuit(const CsdkChatRoomQuitArg& args) {
    Append(std::make_shared<const CsdkChatRoomQuitArg>(args));
}

void CsdkChatRoomDelayedTaskWorker::Append(std::shared_ptr<const CsdkChatRoomBaseArg> args) {
    if (m_disposed.load()) return;
    _tryList.Set(args->CustomId, std::move(args));
}

void CsdkChatRoomDelayedTaskWorker::RemoveByCustomId(const std::string& customId) {
    _tryList.Remove(customId);
}

bool CsdkChatRoomDelayedTaskWorker::CanRetry(const std::string& customId) const {
    return _tryList.ContainsKey(customId);
}

void CsdkChatRoomDelayedTaskWorker::DoChatRoomTask() {
    if (m_disposed.load() || _tryList.Count() == 0) return;
    auto chatRoom = m_chatRoom.lock();
    std::vector<std::string> done;
    for (const auto& args : _tryList.Values()) {
        if (!args) continue;
        // Checked again right before the replay, so an id withdrawn since the list was read is
        // skipped.
        if (chatRoom && CanRetry(args->CustomId)) {
            if (auto* quit = dynamic_cast<const CsdkChatRoomQuitArg*>(args.get()))
                chatRoom->TryGroupQuit(*quit);
            else if (auto* join = dynamic_cast<const CsdkChatRoomJoinArg*>(args.get()))
                chatRoom->TryGroupJoin(*join);
            else if (auto* create = dynamic_cast<const CsdkChatRoomCreatArg*>(args.get()))
                chatRoom->TryGroupCreate(*create);
        }
        // Also reached when the service has expired, so a record gets one pass and does not wait
        // for a later one.
        done.push_back(args->CustomId);
    }
    for (const auto& customId : done) _tryList.Remove(customId);
}

}  // namespace vorn::chat
