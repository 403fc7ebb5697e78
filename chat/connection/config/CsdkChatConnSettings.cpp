/*
 * Keeps three process-wide connection settings in file-local globals, each starting from its
 * built-in default. The two texts share one mutex and the byte limit is an atomic, so getters and
 * setters may run concurrently.
 */
#include "chat/connection/config/CsdkChatConnSettings.h"

#include <atomic>

#include "engine/core/ThreadSafety.h"

namespace vorn::chat {
namespace {

constexpr const char* kLogTracerHost = "https://logtracer.vornchat.invalid";
constexpr const char* kLogUploadSignKey = "VLogTracer0Key16";
constexpr size_t kMaxBodyBytes = size_t{16} << 20;

Mutex g_mutex;
std::string g_logTracerHost GUARDED_BY(g_mutex) = kLogTracerHost;
std::string g_logUploadSignKey GUARDED_BY(g_mutex) = kLogUploadSignKey;
std::atomic<size_t> g_maxBodyBytes{kMaxBodyBytes};

}  // namespace

std::string CsdkChatConnSettings::LogTracerHost() {
    MutexLock lock(g_mutex);
    // The copy is made while the lock is held, so a later setter cannot touch the caller's string.
    return g_logTracerHost;
}

void CsdkChatConnSettings::SetLogTracerHost(std::string host) {
    MutexLock lock(g_mutex);
    g_logTracerHost = std::move(host);
}

std::string CsdkChatConnSettings::LogUploadSignKey() {
    MutexLock lock(g_mutex);
    return g_logUploadSignKey;
}

void CsdkChatConnSettings::SetLogUploadSignKey(std::string key) {
    MutexLock lock(g_mutex);
    g_logUploadSignKey = std::move(key);
}

size_t CsdkChatConnSettings::MaxBodyBytes() {
    return g_maxBodyBytes.load();
}

void CsdkChatConnSettings::SetMaxBodyBytes(size_t bytes) {
    g_maxBodyBytes = bytes;
}

// The texts change together under the lock and the limit follows separately, so a concurrent
// reader can see default texts beside the old limit.
void CsdkChatConnSettings::ResetToDefaults() {
    {
        MutexLock lock(g_mutex);
        g_logTracerHost = kLogTracerHost;
        g_logUploadSignKey = kLogUploadSignKey;
    }
    g_maxBodyBytes = kMaxBodyBytes;
}

}  // namespace vorn::chat
