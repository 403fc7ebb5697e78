/*
 * Builds ids by joining the current second, a host hash, the process id and a counter. The host
 * hash and process id are settled at construction, so Next only reads the clock and advances the
 * atomic counter. Generate uses one shared generator, whose process id is refreshed in a forked
 * child. Within one process and one second, ids differ by the counter alone, which repeats in its
 * low 24 bits after 16,777,216 values.
 */
#include "runtime/ids/ObjectIdGenerator.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <stdexcept>

#include "engine/core/Clock.h"
#include "runtime/digest/HashAlgorithmHelper.h"
#include "runtime/digest/MD5.h"
#include "runtime/ids/DevicesUtils.h"

namespace vorn::runtime {

namespace {

std::vector<uint8_t> Md5Of(const std::string& text) {
    return HashAlgorithmHelper<MD5>::ComputeHashByteUTF8(text);
}

}  // namespace

// ownProcessId_ records that the pid came from getpid, so that a fork replaces only such a pid and
// leaves a supplied one as it is.
ObjectIdGenerator::ObjectIdGenerator(Sources sources)
    : clock_(std::move(sources.clock)),
      hostHash_(GenerateHostHash(sources.hostName ? sources.hostName : MachineHostName)),
      processId_(sources.processId.value_or(static_cast<uint32_t>(::getpid()))),
      ownProcessId_(!sources.processId.has_value()),
      counter_(sources.firstCounter) {}

std::vector<uint8_t> ObjectIdGenerator::Next() {
    const auto time = TimeNowBytes();  // first: a clock out of range takes no counter value
    const uint32_t counter = Counter();
    const uint32_t pid = ProcessId();
    // The casts drop the high bits: pid 70000 (0x11170) gives 0x11 0x70, and counter 0x01000002
    // gives 00 00 02.
    return {time[0],
            time[1],
            time[2],
            time[3],
            hostHash_[0],
            hostHash_[1],
            hostHash_[2],
            static_cast<uint8_t>(pid >> 8),
            static_cast<uint8_t>(pid),
            static_cast<uint8_t>(counter >> 16),
            static_cast<uint8_t>(counter >> 8),
            static_cast<uint8_t>(counter)};
}

std::array<uint8_t, 4> ObjectIdGenerator::TimeNowBytes() const {
    int64_t ms = clock_ ? clock_->UtcNowMs()
                        : std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // Whole seconds rounded down, held as unsigned 32-bit: a clock set before 1970 reads 0; one
    // past the field's range makes no id (a clamped stamp would repeat for ever).
    int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    if (seconds > int64_t{UINT32_MAX})
        throw std::range_error(
            "ObjectIdGenerator: the clock is past 2106-02-07 06:28:15 UTC, beyond an id's seconds");
    // A clock at -1 ms floors to -((1 + 999) / 1000) = -1 second and is raised to 0 here; 1999 ms
    // gives 1.
    const auto s = static_cast<uint32_t>(std::max<int64_t>(seconds, 0));
    return {static_cast<uint8_t>(s >> 24), static_cast<uint8_t>(s >> 16),
            static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s)};
}

std::vector<uint8_t> ObjectIdGenerator::GetIntBytes(uint32_t val, int len) {
    if (len < 1 || len > 4) throw std::invalid_argument("GetIntBytes: len must be 1 to 4");
    std::vector<uint8_t> bytes(static_cast<size_t>(len));
    // Fills from the end: val 0x01020304 with len 2 puts 0x04 in bytes[1], then 0x03 in bytes[0].
    for (int i = 0; i < len; ++i)
        bytes[static_cast<size_t>(len - 1 - i)] = static_cast<uint8_t>(val >> (8 * i));
    return bytes;
}

std::optional<std::string> ObjectIdGenerator::MachineHostName() {
    // The array is zeroed and its last byte withheld from gethostname, so the name stays
    // terminated even if it is cut short.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::nullopt;
    return std::string(name);
}

std::array<uint8_t, 16> ObjectIdGenerator::GenerateHostHash(
    const std::function<std::optional<std::string>()>& hostName) {
    std::vector<uint8_t> digest;
    try {
        if (auto name = hostName()) digest = Md5Of(*name);
    } catch (const std::exception&) {
        digest.clear();
    }
    // Reached with an empty digest when the host name is absent or its source throws. DevicesID
    // may then create and save the device mark.
    if (digest.size() != 16) digest = Md5Of(DevicesUtils::DevicesID());
    std::array<uint8_t, 16> hash{};
    std::copy(digest.begin(), digest.end(), hash.begin());
    return hash;
}

ObjectIdGenerator& ObjectIdGenerator::Shared() {
    // Never deleted, so ids can still be made while static objects are being destroyed at exit.
    static ObjectIdGenerator* shared = [] {
        auto* generator = new ObjectIdGenerator();  // lives for the whole process
        // Without this a forked child would repeat its parent's process bytes and counter.
        ::pthread_atfork(nullptr, nullptr, &ObjectIdGenerator::RefreshSharedProcessId);
        return generator;
    }();
    return *shared;
}

// Runs in the child after fork, registered by Shared.
void ObjectIdGenerator::RefreshSharedProcessId() {
    auto& shared = Shared();
    if (shared.ownProcessId_)
        shared.processId_.store(static_cast<uint32_t>(::getpid()), std::memory_order_relaxed);
}

}  // namespace vorn::runtime
