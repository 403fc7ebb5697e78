#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "chat/foundation/entities/CsdkChatConversationConf.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// Process-wide chat tunables, meant to be set by the game before the chat SDK starts.
// Scalars are atomics; the maps and texts sit behind one lock and are replaced whole, so a
// reader always sees a complete value.
class CsdkStaticSetting {
public:
    using CountMap = CsdkMap<int>;
    using VersionMap = CsdkMap<CsdkObject>;

    static constexpr int ConversationNewestMsgItemCountDefault = 0;
    static constexpr int MaxUserProfileCacheSize = 1500;
    static constexpr int MaxConversationSingleDefault = 200;
    static constexpr int MinConversationSingle = 20;
    static constexpr int MaxConversationChatRoomDefault = 20;
    static constexpr int MinConversationChatRoom = 3;
    static constexpr int MaxConversationGroupDefault = 30;
    static constexpr int MinConversationGroup = 3;
    static constexpr int MsgObserverNewDefault = 20;
    static constexpr int MsgObserverNewMin = 10;
    static constexpr int MsgObserverNewLimitDefault = 5;
    static constexpr int MsgObserverNewLimitMin = 1;
    static constexpr int MsgHistoryEachCacheSizeDefault = 30;
    static constexpr int MsgHistoryEachCacheSizeMin = 5;
    static constexpr float FrameNotifyDelayTimemsDefault = 200.0f;
    static constexpr float FrameNotifyDelayTimemsMin = 100.0f;
    static constexpr float FrameNotifyDelayTimemsMax = 5000.0f;

    // Keys of the version mark map, in their order.
    static constexpr const char* VersionKeyApi = "client_api_version";
    static constexpr const char* VersionKeySource = "client_source_version";
    static constexpr const char* VersionKeyEngine = "client_engine_version";

    // A size of 20 or less stores 20.
    static int ConversationCacheSingleMaxSize();
    static void SetConversationCacheSingleMaxSize(int size);
    // A size below 3 stores 3.
    static int ConversationCacheChatRoomMaxSize();
    static void SetConversationCacheChatRoomMaxSize(int size);
    // A size below 3 stores 3.
    static int ConversationCacheGroupMaxSize();
    static void SetConversationCacheGroupMaxSize(int size);
    static int ConversationCacheCustomMaxSize() { return 5; }

    static bool MsgResend();
    static void SetMsgResend(bool resend);
    // A count of 10 or less stores 10.
    static int MsgObserverNew();
    static void SetMsgObserverNew(int eachNewCheckCount);
    // A limit below 1 stores 1.
    static int MsgObserverNewLimit();
    static void SetMsgObserverNewLimit(int newCheckLimit);
    // A size below 5 stores 5.
    static int MsgHistoryEachCacheSize();
    static void SetMsgHistoryEachCacheSize(int cacheSize);
    // Milliseconds, kept within 100 and 5000 (a value that is no number stores 100).
    static float FrameNotifyDelayTimems();
    static void SetFrameNotifyDelayTimems(float value);

    // Room type to the count of newest messages a room's conversation keeps; never null.
    static std::shared_ptr<const CountMap> ChatRoomNestMsgCountByType();
    // Merged into the current map (MergeDictInt with the current map as dist).
    static void SetChatRoomNestMsgCountByType(std::shared_ptr<const CountMap> map);
    static void SetChatRoomNestMsgCountByType(CountMap map);

    // The configuration shared by every conversation built without one. Every read, the
    // first included, resets its newest-message count to 0.
    static std::shared_ptr<CsdkChatConversationConf> ConversationConfDefault();
    // Whether conf is that shared object (without resetting it).
    static bool IsConversationConfDefault(const CsdkChatConversationConf* conf);

    // Null until DimVersionMark.
    static std::shared_ptr<const VersionMap> VersionMark();
    // The first call builds the three-entry map; later calls do nothing.
    static void DimVersionMark(const std::string& engineVersion, const std::string& sdkVersionMark,
                               const std::string& sdkResourceMark);
    // Empty while absent.
    static std::string VersionServerMark();
    // Only the first non-empty mark is kept.
    static void DimVersionServerMark(const std::string& mark);

    // dist null or empty gives source; source null or empty gives dist (the object itself);
    // otherwise a new map: dist's keys in order, then source's new keys in order, source's
    // values winning.
    static std::shared_ptr<const CountMap> MergeDictInt(std::shared_ptr<const CountMap> dist,
                                                        std::shared_ptr<const CountMap> source);

    // Back to the start-of-process values (tests, and a process that starts the SDK anew).
    static void ResetToDefaults();

private:
    static std::atomic<int> s_conversationCacheSingleMaxSize;
    static std::atomic<int> s_conversationCacheChatRoomMaxSize;
    static std::atomic<int> s_conversationCacheGroupMaxSize;
    static std::atomic<bool> s_msgResend;
    static std::atomic<int> s_msgObserverNew;
    static std::atomic<int> s_msgObserverNewLimit;
    static std::atomic<int> s_msgHistoryEachCacheSize;
    static std::atomic<float> s_frameNotifyDelayTimems;

    static vorn::Mutex s_mutex;
    static std::shared_ptr<const CountMap> s_chatRoomNestMsgCountByType GUARDED_BY(s_mutex);
    static std::shared_ptr<const VersionMap> s_versionMark GUARDED_BY(s_mutex);
    static std::string s_versionServerMark GUARDED_BY(s_mutex);
};

}  // namespace vorn::chat
