#pragma once

#include <cstdint>
#include <string>

namespace vorn::engine::codeload {

// A code package mapped into the process. It stays mapped for the life of the process: the
// scenes and components it registered run its code, so nothing ever unmaps it.
class CodePackage {
public:
    CodePackage(std::string fullName, std::string sha256, void* library, uint64_t enteredRun)
        : fullName_(std::move(fullName)),
          sha256_(std::move(sha256)),
          library_(library),
          enteredRun_(enteredRun) {}
    CodePackage(const CodePackage&) = delete;
    CodePackage& operator=(const CodePackage&) = delete;

    // As the package names itself.
    const std::string& FullName() const { return fullName_; }
    // The SHA-256 of the bytes it was loaded from.
    const std::string& Sha256() const { return sha256_; }
    // Looks up a symbol the package exports; null when there is none.
    void* FindSymbol(const std::string& name) const;
    // The engine run (Engine::runId) whose engine holds its registrations.
    uint64_t enteredRun() const { return enteredRun_; }
    void SetEnteredRun(uint64_t run) { enteredRun_ = run; }

private:
    std::string fullName_;
    std::string sha256_;
    void* library_;
    uint64_t enteredRun_;
};

}  // namespace vorn::engine::codeload
