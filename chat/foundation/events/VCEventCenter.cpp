/*
 * Turns misuse of the chat bus into an exception or a debug-only warning, and logs handler
 * failures in either mode.
 */
#include "chat/foundation/events/VCEventCenter.h"

#include "engine/core/Debug.h"

namespace vorn::chat {

void VCEventCenter::Report(const std::string& text, bool unsafe) const {
    // AddHandle and RemoveHandle pass the mode they gave the table, so table change and report
    // agree.
    if (!unsafe) throw VCEventCenterException(text);
    if (DebugMode()) engine::Debug::LogWarning(text);
}

void VCEventCenter::ReportNullName() const {
    if (!UnSafeMode()) throw std::invalid_argument(std::string(EventTexts::kSendNull));
    if (DebugMode()) engine::Debug::LogWarning(EventTexts::kSendNull);
}

void VCEventCenter::ReportHandlerFailure(std::string_view name, std::exception_ptr e) const {
    engine::Debug::LogError(EventTexts::HandlerFailed("VCEventCenter", name, e));
}

}  // namespace vorn::chat
