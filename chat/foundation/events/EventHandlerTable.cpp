/*
 * Implements the name-based lookups and removals of a handler table, and the texts that report
 * misuse of an event bus. Table access goes through one reader-writer lock: queries share it,
 * removals hold it alone. The text functions touch no table state; they work from the event name
 * and the handler signatures they are given.
 */
#include "chat/foundation/events/EventHandlerTable.h"

#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// The answer can be out of date as soon as the lock is released, so do not rely on it to guard a
// later step.
bool EventHandlerTable::Contains(std::string_view name) const {
    vorn::ReaderLock lock(mutex_);
    return map_.find(name) != map_.end();
}

// Drops the whole entry for the name; a name that is not in the table is ignored.
void EventHandlerTable::Clear(std::string_view name) {
    vorn::WriterLock lock(mutex_);
    auto it = map_.find(name);
    if (it != map_.end()) map_.erase(it);
}

void EventHandlerTable::ClearAll() {
    vorn::WriterLock lock(mutex_);
    map_.clear();
}

size_t EventHandlerTable::size() const {
    vorn::ReaderLock lock(mutex_);
    return map_.size();
}

namespace EventTexts {
namespace {

// Needed because a std::string_view cannot be joined to a std::string with + in C++20.
std::string Str(std::string_view s) {
    return std::string(s);
}

// "A B C": each pair separated by one blank.
std::string Joined(const HandlerSignature& s) {
    std::string out;
    for (size_t i = 0; i < s.names.size(); ++i) {
        if (i) out += ' ';
        out += s.names[i];
    }
    return out;
}

// "A B C ": each followed by one blank.
std::string Trailed(const HandlerSignature& s) {
    std::string out;
    for (const auto& n : s.names) out += n + ' ';
    return out;
}

}  // namespace

// Uses the ready-made text of both signatures, whereas the send messages assemble theirs from the
// single type names.
std::string AddMismatch(std::string_view name, const HandlerSignature& added,
                        const HandlerSignature& existing) {
    return "Attempting to add handle to [ " + Str(name) + " ] with type " + added.text +
           ", but the type of existing handles is " + existing.text;
}

std::string RemoveMissing(std::string_view name) {
    return "Attempting to remove handle of [ " + Str(name) +
           " ], but handle map do not contains this key!";
}

std::string RemoveMismatch(std::string_view name, const HandlerSignature& removed,
                           const HandlerSignature& existing) {
    return "Attempting to remove handle of [ " + Str(name) + " ], with type " + removed.text +
           ", but the type of existing handles is " + existing.text;
}

// Words the message by argument count: none, one named without brackets, or several in brackets
// separated by blanks.
std::string SendMissing(std::string_view name, const HandlerSignature& sent) {
    switch (sent.arity()) {
        case 0:
            return "Send msg  [ " + Str(name) + " ] with out args. not has add handler";
        case 1:
            return "Send msg [ " + Str(name) + " ] with arg " + sent.names[0] +
                   ". not has add handler";
        default:
            return "Send msg [ " + Str(name) + " ] with arg ( " + Joined(sent) +
                   " ). not has add handler";
    }
}

// For an int and a string sent to handlers of a float on "Login", the result is "Send msg [ Login
// ] with arg ( int string ). But type of handles is ( float )".
std::string SendMismatch(std::string_view name, const HandlerSignature& sent,
                         const HandlerSignature& existing, bool chatBusThreeArgPrefix) {
    if (sent.arity() == 0) {
        return "Send msg [ " + Str(name) + " ] with out args. But type of handles is " +
               existing.text;
    }
    // Only a send with exactly three arguments and the flag set gets the prefix; two arguments
    // with the flag set get none.
    std::string prefix =
        (sent.arity() == 3 && chatBusThreeArgPrefix) ? "=> EventCenter VCEventCenter " : "";
    // Trailed already ends in a blank, so its closing bracket follows directly, while Joined needs
    // the blank written out.
    return prefix + "Send msg [ " + Str(name) + " ] with arg ( " + Joined(sent) + " ). " +
           "But type of handles is ( " + Trailed(existing) + ")";
}

// Takes the exception as a pointer, so the text can be built outside the catch block that caught
// it.
std::string HandlerFailed(std::string_view bus, std::string_view name, std::exception_ptr e) {
    return Str(bus) + " handler of [ " + Str(name) + " ] failed: " + engine::Debug::Describe(e);
}

}  // namespace EventTexts

}  // namespace vorn::chat
