/*
 * Stands in for the realtime side's configuration with values a test can change and counters it
 * can read. The code under test calls the overrides; the test sets the public fields and SetToken
 * beforehand or during a run, then looks at RoomJoins, pressure and tokenClears. Flags and numbers
 * are atomic, while the token and the joins share a mutex. The plain strings have no such guard,
 * so set them before another thread reads them.
 */
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "chat/connection/realtime/CsdkRealtimeContext.h"
#include "chat/connection/timer/CsdkChatConnTickWrapper.h"

namespace vorn::chat::test {

// The connection configuration and identity a realtime test sets up; it records the room
// joins and pressure counts the realtime side reports. JSON bodies are "encrypted" by
// prefixing them, so a test can read them back.
class RealtimeTestContext : public CsdkRealtimeContext {
public:
    std::string host = "127.0.0.1";
    std::atomic<int32_t> port{0};
    std::string productId = "10001";
    std::string roleId = "r1";
    std::atomic<bool> gzip{false};
    std::atomic<bool> encryptFails{false};
    std::atomic<int> pressure{0};
    // When set, dispatched frames also count for its pressure watch.
    std::shared_ptr<CsdkChatConnTickWrapper> tick;

    // Changes the token alone; the passed-authentication flag keeps its value.
    void SetToken(std::string token) {
        std::lock_guard lock(mutex_);
        token_ = std::move(token);
    }
    // Gives a copy, in the order the joins were reported and with repeats kept.
    std::vector<std::tuple<std::string, std::string, std::string>> RoomJoins() const {
        std::lock_guard lock(mutex_);
        return joins_;
    }
    int tokenClears() const { return tokenClears_.load(); }

    std::string FirstTcpServerDomain() const override { return host; }
    int32_t FirstTcpServerPort() const override { return port.load(); }
    std::string FirstTcpServerUrl() const override {
        return "tcp://" + host + ":" + std::to_string(port.load());
    }
    std::string ProductId() const override { return productId; }
    std::string Token() const override {
        std::lock_guard lock(mutex_);
        return token_;
    }
    bool IsPassAuth() const override { return passAuth_.load(); }
    void PassAuth() override { passAuth_.store(true); }
    void RefusedAuth() override { passAuth_.store(false); }
    void ClearToken() override {
        // The count and the flag change before the lock is taken, so this is not one atomic step:
        // another thread may briefly see authentication withdrawn while Token still returns the
        // old value.
        ++tokenClears_;
        passAuth_.store(false);
        std::lock_guard lock(mutex_);
        token_.clear();
    }
    bool IsSendDebug() const override { return false; }
    bool UseGZip() const override { return gzip.load(); }
    std::optional<std::vector<uint8_t>> EncryptBody(std::string_view json) const override {
        // No value stands for a failed encryption. Otherwise the body "{}" comes back as the nine
        // bytes "sealed:{}".
        if (encryptFails.load()) return std::nullopt;
        std::string sealed = "sealed:" + std::string(json);
        return std::vector<uint8_t>(sealed.begin(), sealed.end());
    }
    std::string AuthProductId() const override { return productId; }
    std::string AuthServerId() const override { return "s1"; }
    std::string AuthRoleId() const override { return roleId; }
    std::string FriendshipVersion() const override { return "0"; }
    void PressureAdd() override {
        // The local count goes up whether or not a tick wrapper is attached.
        ++pressure;
        if (tick) tick->PressureAdd();
    }
    void GroupIntoById(const std::string& customId, const std::string& groupType,
                       const std::string& groupName) override {
        std::lock_guard lock(mutex_);
        joins_.emplace_back(customId, groupType, groupName);
    }

private:
    mutable std::mutex mutex_;
    // A token is present from the start, but passAuth_ starts false, so authentication still has
    // to take place.
    std::string token_ = "good-token";
    std::vector<std::tuple<std::string, std::string, std::string>> joins_;
    std::atomic<bool> passAuth_{false};
    std::atomic<int> tokenClears_{0};
};

}  // namespace vorn::chat::test
