/*
 * Keeps one process-wide map of read sequences and moves it to and from a player-preference entry
 * as JSON text. Load replaces the map with what Parse makes of the entry, Set and the lookups work
 * on memory alone, and Save serializes the map and flushes it. Init only ties SaveNow to the
 * lifecycle object's pause and quit actions and loads nothing, so a login needs both Init and
 * Load. The map does not remember whose it is: the id given to Save names the entry, whatever was
 * loaded before.
 */
#include "chat/data/readseq/CsdkConversationReadSeqStroage.h"

#include <exception>
#include <limits>
#include <utility>

#include "chat/data/readseq/CsdkLifecycleObject.h"
#include "engine/core/Debug.h"
#include "engine/core/PlayerPreferences.h"
#include "runtime/storage/StringifyHelper.h"

namespace vorn::chat {
namespace {

using runtime::StringifyHelper;

// The stored members that are integers in range; anything else in the entry is reported and
// left out, so one bad member costs only itself.
CsdkMap<int64_t> Parse(const std::string& userId, const std::string& text) {
    CsdkMap<int64_t> map;
    StringifyHelper::Json json;
    try {
        json = StringifyHelper::Parse(text);
    } catch (const std::exception& e) {
        engine::Debug::LogWarning("CsdkConversationReadSeqStroage entry of " + userId +
                                  " is unreadable and counts as empty: " + e.what());
        return map;
    }
    if (!json.is_object()) {
        engine::Debug::LogWarning("CsdkConversationReadSeqStroage entry of " + userId +
                                  " is no JSON object and counts as empty");
        return map;
    }
    for (const auto& [key, value] : json.items()) {
        // A positive number may be held as unsigned, and one above the int64_t maximum would turn
        // negative in get<int64_t>: 9223372036854775807 is kept, 9223372036854775808 is left out.
        // A fraction such as 5.0 is no integer and is left out too.
        if (value.is_number_integer() &&
            (value.is_number_unsigned()
                 ? value.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max())
                 : true)) {
            map[key] = value.get<int64_t>();
        } else {
            engine::Debug::LogWarning("CsdkConversationReadSeqStroage entry of " + userId +
                                      " has a member that is no sequence: " + key);
        }
    }
    return map;
}

}  // namespace

void CsdkConversationReadSeqStroage::Init(const std::string& userId) {
    auto lifecycle = CsdkLifecycleObject::GetInstance();
    if (!lifecycle) return;
    // The actions add up, so the old ones go first. Otherwise, after a change from user A to user
    // B, the next pause would also write B's map under A's entry. Clear drops focus actions as
    // well.
    lifecycle->Clear();
    lifecycle->DestroyAction([userId] { SaveNow(userId); });
    lifecycle->PauseAction([userId] { SaveNow(userId); });
}

void CsdkConversationReadSeqStroage::Load(const std::string& userId) {
    vorn::MutexLock lock(s_mutex);
    const std::string text = engine::PlayerPreferences::GetString(userId, "");
    // Empty text is no JSON, so Parse would log a warning for a user who has nothing stored yet.
    s_dic = text.empty() ? CsdkMap<int64_t>() : Parse(userId, text);
}

bool CsdkConversationReadSeqStroage::Save(const std::string& userId) {
    vorn::MutexLock lock(s_mutex);
    engine::PlayerPreferences::SetString(userId, SerializeLocked());
    return engine::PlayerPreferences::Save();
}

void CsdkConversationReadSeqStroage::Set(const std::string& key, int64_t value) {
    vorn::MutexLock lock(s_mutex);
    s_dic[key] = value;
}

int64_t CsdkConversationReadSeqStroage::Find(const std::string& key) {
    // A stored 0 and an absent key look the same here; TryGetKey tells them apart. It takes the
    // lock itself, so none is taken here.
    return TryGetKey(key).value_or(0);
}

std::optional<int64_t> CsdkConversationReadSeqStroage::TryGetKey(const std::string& key) {
    vorn::MutexLock lock(s_mutex);
    auto it = s_dic.find(key);
    if (it == s_dic.end()) return std::nullopt;
    return it->second;
}

bool CsdkConversationReadSeqStroage::HaveKey(const std::string& key) {
    vorn::MutexLock lock(s_mutex);
    return s_dic.find(key) != s_dic.end();
}

bool CsdkConversationReadSeqStroage::HaveRoleID(const std::string& userId) {
    return engine::PlayerPreferences::HasKey(userId);
}

std::string CsdkConversationReadSeqStroage::Serialize() {
    vorn::MutexLock lock(s_mutex);
    return SerializeLocked();
}

void CsdkConversationReadSeqStroage::ResetForTests() {
    vorn::MutexLock lock(s_mutex);
    s_dic.clear();
}

std::string CsdkConversationReadSeqStroage::SerializeLocked() {
    // Starting from an explicit object makes an empty map come out as {} and not as null, which
    // Parse would reject.
    StringifyHelper::Json json = StringifyHelper::Json::object();
    for (const auto& [key, value] : s_dic) json[key] = value;
    return StringifyHelper::JSONSerialization(json).value_or("{}");
}

}  // namespace vorn::chat
