#pragma once

#include <memory>
#include <string>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/slots/CsdkRecentConversationDp.h"

namespace vorn::chat {

// Where a create or delete that the game asked for reports its outcome: the ticket of the
// game's request in one of the recent-conversation slots, so the request gets its own outcome
// once. An empty report (creations for received messages, the catch-up, the chat-room module,
// retries) reports nothing: those reach only the list watchers and their own completions.
class CsdkConversationReport {
public:
    enum class Slot { Create, CrossServerCreate, Delete };
    using Ticket = CsdkRecentConversationDp::RcSlot::Ticket;

    CsdkConversationReport() = default;
    CsdkConversationReport(Slot slot, Ticket ticket) : m_slot(slot), m_ticket(std::move(ticket)) {}

    static CsdkConversationReport Create(Ticket t) { return {Slot::Create, std::move(t)}; }
    static CsdkConversationReport CrossServerCreate(Ticket t) {
        return {Slot::CrossServerCreate, std::move(t)};
    }
    static CsdkConversationReport Delete(Ticket t) { return {Slot::Delete, std::move(t)}; }

    explicit operator bool() const { return static_cast<bool>(m_ticket); }

    // Queues the slot's call to the main thread; the conversation is the game's own copy.
    void Answer(CsdkChatCode code, std::shared_ptr<CsdkChatConversation> conversation,
                std::string text) const {
        if (!m_ticket) return;
        switch (m_slot) {
            case Slot::Create:
                CsdkRecentConversationDp::NotifyCreateRc(m_ticket, code, std::move(conversation),
                                                         std::move(text));
                break;
            case Slot::CrossServerCreate:
                CsdkRecentConversationDp::NotifyCreateCrossServerSingleRc(
                    m_ticket, code, std::move(conversation), std::move(text));
                break;
            case Slot::Delete:
                CsdkRecentConversationDp::NotifyDeleteRc(m_ticket, code, std::move(conversation),
                                                         std::move(text));
                break;
        }
    }

private:
    Slot m_slot = Slot::Create;
    Ticket m_ticket;
};

}  // namespace vorn::chat
