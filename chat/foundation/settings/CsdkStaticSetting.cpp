/*
 * Holds process-wide chat limits and version texts as static state; the integer and delay setters
 * force their input into range before storing it, so readers need no check of their own. The
 * scalars are independent atomics, while the room-count map, the version map and the server mark
 * share one mutex. A map already handed out is not edited here: a writer swaps in another pointer,
 * and a reader can go on using the one it holds. The default conversation configuration works
 * differently, as one mutable object given to every caller.
 */
#include "chat/foundation/settings/CsdkStaticSetting.h"

#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

std::atomic<int> CsdkStaticSetting::s_conversationCacheSingleMaxSize{MaxConversationSingleDefault};
std::atomic<int> CsdkStaticSetting::s_conversationCacheChatRoomMaxSize{
    MaxConversationChatRoomDefault};
std::atomic<int> CsdkStaticSetting::s_conversationCacheGroupMaxSize{MaxConversationGroupDefault};
std::atomic<bool> CsdkStaticSetting::s_msgResend{false};
std::atomic<int> CsdkStaticSetting::s_msgObserverNew{MsgObserverNewDefault};
std::atomic<int> CsdkStaticSetting::s_msgObserverNewLimit{MsgObserverNewLimitDefault};
std::atomic<int> CsdkStaticSetting::s_msgHistoryEachCacheSize{MsgHistoryEachCacheSizeDefault};
std::atomic<float> CsdkStaticSetting::s_frameNotifyDelayTimems{FrameNotifyDelayTimemsDefault};
vorn::Mutex CsdkStaticSetting::s_mutex;
// Starts as an empty map and not as null, so the getter can be called before any setter has run.
std::shared_ptr<const CsdkStaticSetting::CountMap> CsdkStaticSetting::s_chatRoomNestMsgCountByType =
    std::make_shared<const CsdkStaticSetting::CountMap>();
// Null doubles as the "not built yet" flag that DimVersionMark tests.
std::shared_ptr<const CsdkStaticSetting::VersionMap> CsdkStaticSetting::s_versionMark;
std::string CsdkStaticSetting::s_versionServerMark;

namespace {

// The shared default configuration, made on first use.
const std::shared_ptr<CsdkChatConversationConf>& SharedConf() {
    // The language initialises a function-local static exactly once even when threads race here,
    // so every caller shares and compares against the same pointer.
    static const std::shared_ptr<CsdkChatConversationConf> conf =
        std::make_shared<CsdkChatConversationConf>();
    return conf;
}

}  // namespace

int CsdkStaticSetting::ConversationCacheSingleMaxSize() {
    return s_conversationCacheSingleMaxSize.load();
}

void CsdkStaticSetting::SetConversationCacheSingleMaxSize(int size) {
    // The floor is applied before the store, so another thread cannot read the raw value: 5 stores
    // 20 and 500 stays 500. There is no upper bound.
    s_conversationCacheSingleMaxSize.store(size <= MinConversationSingle ? MinConversationSingle
                                                                         : size);
}

int CsdkStaticSetting::ConversationCacheChatRoomMaxSize() {
    return s_conversationCacheChatRoomMaxSize.load();
}

void CsdkStaticSetting::SetConversationCacheChatRoomMaxSize(int size) {
    s_conversationCacheChatRoomMaxSize.store(
        size < MinConversationChatRoom ? MinConversationChatRoom : size);
}

int CsdkStaticSetting::ConversationCacheGroupMaxSize() {
    return s_conversationCacheGroupMaxSize.load();
}

void CsdkStaticSetting::SetConversationCacheGroupMaxSize(int size) {
    s_conversationCacheGroupMaxSize.store(size < MinConversationGroup ? MinConversationGroup
                                                                      : size);
}

bool CsdkStaticSetting::MsgResend() {
    return s_msgResend.load();
}

void CsdkStaticSetting::SetMsgResend(bool resend) {
    s_msgResend.store(resend);
}

int CsdkStaticSetting::MsgObserverNew() {
    return s_msgObserverNew.load();
}

void CsdkStaticSetting::SetMsgObserverNew(int eachNewCheckCount) {
    s_msgObserverNew.store(eachNewCheckCount <= MsgObserverNewMin ? MsgObserverNewMin
                                                                  : eachNewCheckCount);
}

int CsdkStaticSetting::MsgObserverNewLimit() {
    return s_msgObserverNewLimit.load();
}

// The limit is not compared with MsgObserverNew; the two values are stored independently, so a
// limit of 50 is kept even while the count is 20.
void CsdkStaticSetting::SetMsgObserverNewLimit(int newCheckLimit) {
    s_msgObserverNewLimit.store(newCheckLimit < MsgObserverNewLimitMin ? MsgObserverNewLimitMin
                                                                       : newCheckLimit);
}

int CsdkStaticSetting::MsgHistoryEachCacheSize() {
    return s_msgHistoryEachCacheSize.load();
}

void CsdkStaticSetting::SetMsgHistoryEachCacheSize(int cacheSize) {
    s_msgHistoryEachCacheSize.store(
        cacheSize < MsgHistoryEachCacheSizeMin ? MsgHistoryEachCacheSizeMin : cacheSize);
}

float CsdkStaticSetting::FrameNotifyDelayTimems() {
    return s_frameNotifyDelayTimems.load();
}

void CsdkStaticSetting::SetFrameNotifyDelayTimems(float value) {
    // Written as a negated >= because every comparison with NaN is false. NaN and 40 both become
    // 100 here; a plain "value < minimum" test would let NaN through, and the next line would not
    // catch it either.
    if (!(value >= FrameNotifyDelayTimemsMin)) value = FrameNotifyDelayTimemsMin;  // NaN too
    if (value > FrameNotifyDelayTimemsMax) value = FrameNotifyDelayTimemsMax;
    s_frameNotifyDelayTimems.store(value);
}

std::shared_ptr<const CsdkStaticSetting::CountMap> CsdkStaticSetting::ChatRoomNestMsgCountByType() {
    // The lock covers only the copy of the pointer. The copy keeps its map alive even if a setter
    // replaces the current one right afterwards.
    vorn::MutexLock lock(s_mutex);
    return s_chatRoomNestMsgCountByType;
}

void CsdkStaticSetting::SetChatRoomNestMsgCountByType(std::shared_ptr<const CountMap> map) {
    // Held across read, merge and store; otherwise two concurrent calls could start from the same
    // old map and one would lose its entries.
    vorn::MutexLock lock(s_mutex);
    // Entries add up over calls: {a:1, b:2} merged with {b:5, c:7} gives {a:1, b:5, c:7}. A null
    // or empty argument therefore clears nothing; only ResetToDefaults empties the map.
    auto merged = MergeDictInt(s_chatRoomNestMsgCountByType, std::move(map));
    // Readers are promised a map, never null.
    s_chatRoomNestMsgCountByType = merged ? merged : std::make_shared<const CountMap>();
}

void CsdkStaticSetting::SetChatRoomNestMsgCountByType(CountMap map) {
    // Takes no lock itself, because the overload it calls locks s_mutex.
    SetChatRoomNestMsgCountByType(std::make_shared<const CountMap>(std::move(map)));
}

std::shared_ptr<const CsdkStaticSetting::CountMap> CsdkStaticSetting::MergeDictInt(
    std::shared_ptr<const CountMap> dist, std::shared_ptr<const CountMap> source) {
    // The null checks must precede the empty checks, which dereference both pointers. Two nulls
    // give null, the case the setter turns into an empty map.
    if (!dist) return source;
    if (!source) return dist;
    if (dist->empty()) return source;
    if (source->empty()) return dist;
    auto merged = std::make_shared<CountMap>();
    for (const auto& [key, value] : *dist) (*merged)[key] = value;
    // Runs after the copy of dist so that source overwrites shared keys; with the loops swapped,
    // the old counts would win.
    for (const auto& [key, value] : *source) (*merged)[key] = value;
    return merged;
}

std::shared_ptr<CsdkChatConversationConf> CsdkStaticSetting::ConversationConfDefault() {
    const auto& conf = SharedConf();
    // Writes to the shared object itself, so everyone already holding this pointer sees the count
    // go back too.
    conf->SetNewestMsgItemCount(ConversationNewestMsgItemCountDefault);
    return conf;
}

bool CsdkStaticSetting::IsConversationConfDefault(const CsdkChatConversationConf* conf) {
    // Compares addresses, not contents: a separate configuration with equal values is not the
    // default one.
    return conf != nullptr && conf == SharedConf().get();
}

std::shared_ptr<const CsdkStaticSetting::VersionMap> CsdkStaticSetting::VersionMark() {
    vorn::MutexLock lock(s_mutex);
    return s_versionMark;
}

void CsdkStaticSetting::DimVersionMark(const std::string& engineVersion,
                                       const std::string& sdkVersionMark,
                                       const std::string& sdkResourceMark) {
    vorn::MutexLock lock(s_mutex);
    // Test and store happen under one lock, so of several racing callers exactly one builds the
    // map, and the versions passed by the others are ignored.
    if (s_versionMark) return;
    auto map = std::make_shared<VersionMap>();
    (*map)[VersionKeyApi] = sdkVersionMark;
    (*map)[VersionKeySource] = sdkResourceMark;
    (*map)[VersionKeyEngine] = engineVersion;
    s_versionMark = std::move(map);
}

std::string CsdkStaticSetting::VersionServerMark() {
    vorn::MutexLock lock(s_mutex);
    return s_versionServerMark;
}

void CsdkStaticSetting::DimVersionServerMark(const std::string& mark) {
    vorn::MutexLock lock(s_mutex);
    // An empty mark does not use up the single assignment: "" followed by "a" keeps "a", and a
    // later "b" is ignored.
    if (!s_versionServerMark.empty() || mark.empty()) return;
    s_versionServerMark = mark;
}

void CsdkStaticSetting::ResetToDefaults() {
    // The scalars are reset one at a time outside the lock, so a thread reading meanwhile can see
    // some old and some default values.
    s_conversationCacheSingleMaxSize.store(MaxConversationSingleDefault);
    s_conversationCacheChatRoomMaxSize.store(MaxConversationChatRoomDefault);
    s_conversationCacheGroupMaxSize.store(MaxConversationGroupDefault);
    s_msgResend.store(false);
    s_msgObserverNew.store(MsgObserverNewDefault);
    s_msgObserverNewLimit.store(MsgObserverNewLimitDefault);
    s_msgHistoryEachCacheSize.store(MsgHistoryEachCacheSizeDefault);
    s_frameNotifyDelayTimems.store(FrameNotifyDelayTimemsDefault);
    vorn::MutexLock lock(s_mutex);
    // A fresh empty map, not a null pointer, to keep the getter's promise; readers holding the
    // previous map are unaffected.
    s_chatRoomNestMsgCountByType = std::make_shared<const CountMap>();
    // Clearing the map and the server mark lets DimVersionMark and DimVersionServerMark take
    // effect once more.
    s_versionMark.reset();
    s_versionServerMark.clear();
}

}  // namespace vorn::chat
