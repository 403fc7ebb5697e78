/*
 * Writes the UI bus's optional trace line from the event name, the argument type names and the
 * local time, without argument values.
 */
#include "chat/foundation/events/VCUIEventCenter.h"

#include "chat/foundation/utils/ChatTime.h"
#include "engine/core/Debug.h"

namespace vorn::chat {

void VCUIEventCenter::Trace(std::string_view name, const HandlerSignature& sent) const {
    std::string text = "=> EventCenter VCUIEventCenter Invoke msg [ " + std::string(name);
    if (sent.arity() == 0) {
        text += " ] with no arg ( ). ";
    } else {
        text += " ] with arg ( ";
        for (size_t i = 0; i < sent.names.size(); ++i) {
            // Separates the names by a space: CsdkChatCode and String print as "( CsdkChatCode
            // String )".
            if (i) text += ' ';
            text += sent.names[i];
        }
        text += " ). ";
    }
    text += ChatTime::LocalNow().ToText();
    engine::Debug::LogWarning(text);
}

}  // namespace vorn::chat
