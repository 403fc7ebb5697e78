#pragma once

#include <string>
#include <string_view>

namespace vorn::testing {

// The secret values of the stand-ins, the test peers and the fixtures: tokens, product, app and
// signing keys, authorisation codes, passwords. The per-test secret watch (SecretWatch.cpp) and
// the scan of a whole run's logs and console capture (tools/secretscan) both look for these;
// a fixture that makes up a lasting one adds it here.
inline constexpr std::string_view kFixtureSecrets[] = {
    "sim-access-token-7f3a9c",  // the simulated platform's login token
    "pc-access-token-51c2",     // the Windows stand-in's login token
    "s3cr3t-value",             // the telemetry library's access key secret
    "VornDevKey012345",         // the development chat service's product key
    "VLogTracer0Key16",         // the log upload signing key
    "voice-key-5f2b9c",         // the voice service's key
    "d0e1f7b3c4e8a6f1",         // the key-value store's default key
    "TOKEN-SECRET",
    "ACT-SECRET",
    "MAP-SECRET",
    "PK-SECRET",
    "CUSTOM-SECRET",
    "SECRET-2",
    "secret-token",
    "good-token",
    "keep-token",
    "stale-token",
    "tok-abc123",
    "hunter2",
};

// How a report names a secret it found without showing it: its first two characters and its
// length ("si…, 23 characters").
inline std::string SecretHint(std::string_view secret) {
    return std::string(secret.substr(0, 2)) + "\xE2\x80\xA6, " + std::to_string(secret.size()) +
           " characters";
}

}  // namespace vorn::testing
