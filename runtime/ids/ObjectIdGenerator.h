#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn::engine {
class Clock;
}

namespace vorn::runtime {

// Makes the 12 bytes of object ids, all fields big-endian:
//   0..3  Unix seconds, unsigned (good until 2106-02-07 06:28:15 UTC; a later clock makes
//         Next and TimeNowBytes throw std::range_error)
//   4..6  the first 3 bytes of the host hash (MD5 of the host name, or of the device mark
//         when the host name cannot be read)
//   7..8  the low 16 bits of the process id
//   9..11 the low 24 bits of a per-process counter that starts at 0 and wraps
// Any thread: the counter is atomic and the rest is fixed at construction.
class ObjectIdGenerator {
public:
    // What an id is made from; an unset source means the machine's own.
    struct Sources {
        std::shared_ptr<const engine::Clock> clock;            // wall time for the seconds
        std::function<std::optional<std::string>()> hostName;  // nothing: cannot be read
        std::optional<uint32_t> processId;
        uint32_t firstCounter = 0;
    };

    ObjectIdGenerator() : ObjectIdGenerator(Sources{}) {}
    explicit ObjectIdGenerator(Sources sources);

    std::vector<uint8_t> Next();

    std::array<uint8_t, 4> TimeNowBytes() const;
    const std::array<uint8_t, 16>& HostHash() const { return hostHash_; }
    uint32_t ProcessId() const { return processId_.load(std::memory_order_relaxed); }
    // The next counter value (the full 32 bits; ids use the low 24).
    uint32_t Counter() { return counter_.fetch_add(1, std::memory_order_relaxed); }

    // The process-wide generator, made on first use; a forked child takes its own pid.
    static ObjectIdGenerator& Shared();
    static std::vector<uint8_t> Generate() { return Shared().Next(); }
    // The low len bytes of val (len 1 to 4), most significant first.
    static std::vector<uint8_t> GetIntBytes(uint32_t val, int len);
    static std::array<uint8_t, 16> GenerateHostHash(
        const std::function<std::optional<std::string>()>& hostName);
    static std::optional<std::string> MachineHostName();

private:
    static void RefreshSharedProcessId();

    std::shared_ptr<const engine::Clock> clock_;
    std::array<uint8_t, 16> hostHash_{};
    std::atomic<uint32_t> processId_;
    bool ownProcessId_;
    std::atomic<uint32_t> counter_;
};

}  // namespace vorn::runtime
