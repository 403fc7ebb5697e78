#include "runtime/ids/MD5.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace vorn::runtime {

namespace {

EVP_MD_CTX* Ctx(void* p) { return static_cast<EVP_MD_CTX*>(p); }

// OpenSSL refuses MD5 only when the machine's policy forbids it (FIPS); that is no input
// fault the caller could mend, so it is raised.
void Check(int ok, const char* step) {
    if (ok != 1) throw std::runtime_error(std::string("MD5: ") + step + " failed");
}

}  // namespace

MD5::MD5() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_) throw std::bad_alloc();
    Initialize();
}

MD5::~MD5() { EVP_MD_CTX_free(Ctx(ctx_)); }

void MD5::Initialize() { Check(EVP_DigestInit_ex(Ctx(ctx_), EVP_md5(), nullptr), "init"); }

void MD5::HashCore(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    Check(EVP_DigestUpdate(Ctx(ctx_), bytes.data(), bytes.size()), "update");
}

std::vector<uint8_t> MD5::HashFinal() {
    std::vector<uint8_t> digest(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    Check(EVP_DigestFinal_ex(Ctx(ctx_), digest.data(), &size), "final");
    digest.resize(size);
    Initialize();
    return digest;
}

}  // namespace vorn::runtime
