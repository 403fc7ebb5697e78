#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "chat/foundation/entities/CsdkJsonMapper.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// The signed-in user's read positions (read-sequence key to the sequence read up to), kept in
// memory and persisted as one player-preference entry named by the user's uid: a compact JSON
// object, members in the order their keys first came, names escaped with \" \\ \b \f \n \r \t
// and \uXXXX (upper-case hex, UTF-16 units) for every character outside printable ASCII, values
// as JSON integers; an empty map is {}. The map is saved when the application pauses or quits
// once Init has bound it.
//
// Threads: one lock guards the map around every operation, its writing to the preferences
// included; Init binds on the main thread (it may make the lifecycle object).
class CsdkConversationReadSeqStroage {
public:
    // Saves under the id at every pause and at quit; a second Init replaces the binding.
    // Nothing after the application began to quit.
    static void Init(const std::string& userId);
    // Replaces the map with the one stored under the id; an absent or empty entry empties
    // it, and so does an unreadable one (with a warning): the login goes on either way.
    static void Load(const std::string& userId);
    // Writes the map under the id and flushes the preferences; false while nothing reaches
    // the disk.
    static bool Save(const std::string& userId);
    static bool SaveNow(const std::string& userId) { return Save(userId); }

    static void Set(const std::string& key, int64_t value);
    // 0 when absent.
    static int64_t Find(const std::string& key);
    static std::optional<int64_t> TryGetKey(const std::string& key);
    static bool HaveKey(const std::string& key);
    // Whether the preferences hold an entry of that name.
    static bool HaveRoleID(const std::string& userId);

    // The entry's text for the map as it stands.
    static std::string Serialize();
    // Empties the map (a new process; tests).
    static void ResetForTests();

private:
    static std::string SerializeLocked() REQUIRES(s_mutex);

    static inline vorn::Mutex s_mutex;
    static inline CsdkMap<int64_t> s_dic GUARDED_BY(s_mutex);
};

}  // namespace vorn::chat
