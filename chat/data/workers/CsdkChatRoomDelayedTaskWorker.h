#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "chat/data/parts/ICsdkDataChatRoom.h"
#include "chat/data/workers/CsdkDelayedTaskWorker.h"
#include "chat/foundation/entities/CsdkChatRoomBaseArg.h"
#include "runtime/collections/CapacityLinkedDictionary.h"

namespace vorn::chat {

// The chat rooms' retry list: a failed create, join or quit waits under its custom id (one
// entry per custom id, the latest record replacing the earlier one in its place; the 256th
// custom id evicts the oldest) and is replayed once every 5 seconds through the chat-room
// service, without a game callback. The list guards itself; a disposed worker refuses records
// and replays nothing. Any thread.
class CsdkChatRoomDelayedTaskWorker final : public CsdkDelayedTaskWorker {
public:
    explicit CsdkChatRoomDelayedTaskWorker(std::weak_ptr<ICsdkDataChatRoom> chatRoom)
        : m_chatRoom(std::move(chatRoom)) {}

    bool AfterUnBindWorkAction() const override { return false; }
    float DelayTime() const override { return 5; }
    runtime::VornDTimeUnit DelayTimeUnit() const override { return runtime::VornDTimeUnit::Second; }
    std::function<void()> DoJob() override;
    void Dispose() override;

    void AppendRoomCreate(const CsdkChatRoomCreatArg& args);
    void AppendRoomJoin(const CsdkChatRoomJoinArg& args);
    void AppendRoomQuit(const CsdkChatRoomQuitArg& args);
    void RemoveByCustomId(const std::string& customId);
    bool CanRetry(const std::string& customId) const;
    int32_t Count() const { return _tryList.Count(); }
    // One replay pass.
    void DoChatRoomTask();

private:
    void Append(std::shared_ptr<const CsdkChatRoomBaseArg> args);

    const std::weak_ptr<ICsdkDataChatRoom> m_chatRoom;
    runtime::CapacityLinkedDictionary<std::string, std::shared_ptr<const CsdkChatRoomBaseArg>>
        _tryList;
    std::atomic<bool> m_disposed{false};
};

}  // namespace vorn::chat
