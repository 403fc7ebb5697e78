#include "runtime/digest/MD5.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace vorn::runtime {

namespace {

EVP_MD_CTX* Ctx(void* p) {
    return static_cast<EVP_MD_CTX*>(p);
}

// OpenSSL refuses MD5 only when the machine's policy forbids it (FIPS); that is no input
// fault the caller could mend, so it is raised.
void Check(int ok, const char* step) {
    if (ok != 1) throw std::runtime_error(std::string("MD5: ") + step + " failed");
}

// The algorithm itself, fetched once: it holds no running state, so all contexts may share it
// (OpenSSL documents fetched methods as thread-safe); the state lives in each context.
const EVP_MD* Algorithm() {
    static const EVP_MD* md = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
        return fetched ? fetched : EVP_md5();
    }();
    return md;
}

}  // namespace

MD5::MD5() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_) throw std::bad_alloc();
}

MD5::~MD5() {
    EVP_MD_CTX_free(Ctx(ctx_));
}

void MD5::Initialize() {
    Check(EVP_DigestInit_ex(Ctx(ctx_), Algorithm(), nullptr), "init");
    ready_ = true;
}

void MD5::HashCore(std::span<const uint8_t> bytes) {
    if (!ready_) Initialize();
    if (bytes.empty()) return;
    Check(EVP_DigestUpdate(Ctx(ctx_), bytes.data(), bytes.size()), "update");
}

std::vector<uint8_t> MD5::HashFinal() {
    if (!ready_) Initialize();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    Check(EVP_DigestFinal_ex(Ctx(ctx_), digest, &size), "final");
    ready_ = false;  // the next use starts afresh
    return std::vector<uint8_t>(digest, digest + size);
}

}  // namespace vorn::runtime
