#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vorn::runtime {

// MD5 as a digest object (initialise, feed, finish) over OpenSSL. Each object owns its own
// context: one computation at a time per object, so HashAlgorithmHelper makes one per call
// and threads never share one.
class MD5 {
public:
    static constexpr int HashSize = 128;

    MD5();
    ~MD5();
    MD5(const MD5&) = delete;
    MD5& operator=(const MD5&) = delete;

    void Initialize();
    void HashCore(std::span<const uint8_t> bytes);
    // The 16 digest bytes; the object is ready for a new computation afterwards.
    std::vector<uint8_t> HashFinal();

private:
    void* ctx_;           // EVP_MD_CTX*
    bool ready_ = false;  // initialised since the last digest
};

}  // namespace vorn::runtime
