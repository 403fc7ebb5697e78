/*
 * Encrypts, decrypts and signs chat payloads with AES-128-CBC and MD5, and packs them as signed
 * JSON or form sections. Outgoing text passes through AesEncrypt and Base64 into Json or Form,
 * where SignSafe signs the text form of the data being sent, so encryption has to come before
 * signing. Incoming text takes the reverse path through Decrypt. The file-local helpers report
 * failures as Result values, which AesEncrypt and AesDecrypt log and turn into an empty value. No
 * state is kept here between calls.
 */
#include "chat/connection/crypto/CsdkChatConnEncrypt.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <memory>

#include "chat/connection/config/CsdkChatConnInitConfig.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "engine/core/Debug.h"
#include "runtime/digest/HashAlgorithmHelper.h"
#include "runtime/digest/MD5.h"
#include "runtime/encoding/Base64.h"
#include "runtime/encoding/Utf8.h"
#include "runtime/text/VornDateFormatUtil.h"

namespace vorn::chat {
namespace {

using engine::Debug;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The AES block size, which is also the CBC vector length and, for AES-128, the key length; the
// code below uses it for all three.
constexpr size_t kBlock = 16;

const uint8_t* Bytes(std::string_view text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

// n characters of the alphabet, each uniform and independent: random bytes past the largest
// multiple of 60 are drawn again, so no character is favoured.
Result<std::string> DrawIv(size_t n) {
    constexpr size_t kSize = CsdkChatConnEncrypt::kIvAlphabet.size();
    // 256 / 60 * 60 is 240, so bytes 0 to 239 give each character exactly four values. Accepting
    // 240 to 255 as well would make the first 16 characters likelier than the rest.
    constexpr unsigned kFair = 256 / kSize * kSize;
    std::string iv;
    iv.reserve(n);
    while (iv.size() < n) {
        // On average 30 of the 32 bytes fall below 240, so one draw normally fills a 16-character
        // vector; the loop draws again when it does not.
        uint8_t pool[32];
        if (RAND_bytes(pool, sizeof pool) != 1)
            return Result<std::string>::Fail(-99, "no random bytes for the vector");
        for (uint8_t b : pool)
            if (b < kFair && iv.size() < n) iv += CsdkChatConnEncrypt::kIvAlphabet[b % kSize];
    }
    return iv;
}

// The key must already be 16 bytes: OpenSSL reads that many from the pointer and is not told the
// length. AesEncrypt ensures this through KeyFits.
Result<std::vector<uint8_t>> EncryptBytes(std::string_view plain, std::string_view key) {
    auto iv = DrawIv(CsdkChatConnEncrypt::kIvLength);
    if (!iv) return std::move(iv).error();
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, Bytes(key), Bytes(*iv)) != 1)
        return Result<std::vector<uint8_t>>::Fail(-99, "the cipher would not start");
    std::vector<uint8_t> blob(iv->begin(), iv->end());
    // Padding adds 1 to 16 bytes, so one spare block is enough. For 20 bytes of text this reserves
    // 16 + 20 + 16 = 52, and the final resize leaves 16 + 32 = 48.
    blob.resize(kBlock + plain.size() + kBlock);
    int written = 0;
    int last = 0;
    // Update writes only whole blocks, and Final appends the padded last one right behind them,
    // hence the offset by written.
    if (EVP_EncryptUpdate(ctx.get(), blob.data() + kBlock, &written, Bytes(plain),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), blob.data() + kBlock + written, &last) != 1)
        return Result<std::vector<uint8_t>>::Fail(-99, "encryption failed");
    blob.resize(kBlock + static_cast<size_t>(written + last));
    return blob;
}

// The vector is the first block, the cipher text the rest.
Result<std::string> DecryptBytes(std::string_view blob, std::string_view key) {
    if (key.size() != kBlock)
        return Result<std::string>::Fail(-99, "key error: the key is not 16 bytes");
    // Padding turns even an empty text into one block, so anything under 32 bytes is refused. A
    // blob of 40 bytes fails too, because the 24 left after the vector are not whole blocks.
    if (blob.size() < 2 * kBlock || (blob.size() - kBlock) % kBlock != 0)
        return Result<std::string>::Fail(-99, "cipher text of " + std::to_string(blob.size()) +
                                                  " bytes is not a vector and whole blocks");
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, Bytes(key),
                                   Bytes(blob.substr(0, kBlock))) != 1)
        return Result<std::string>::Fail(-99, "the cipher would not start");
    const std::string_view cipher = blob.substr(kBlock);
    // The extra block is the room OpenSSL may need beyond the input size while decrypting; the
    // real length is set after Final.
    std::string plain(cipher.size() + kBlock, '\0');
    int written = 0;
    int last = 0;
    auto* out = reinterpret_cast<uint8_t*>(plain.data());
    // The padding is checked only in Final, so what Update wrote must not be used until both calls
    // succeed.
    if (EVP_DecryptUpdate(ctx.get(), out, &written, Bytes(cipher),
                          static_cast<int>(cipher.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + written, &last) != 1)
        return Result<std::string>::Fail(-99, "bad padding: wrong key or damaged cipher text");
    plain.resize(static_cast<size_t>(written + last));
    return runtime::Utf8::Sanitize(plain);
}

// dump() adds the quotes and escapes, so a quote inside a value cannot break the envelope that
// Json joins by hand.
std::string JsonText(const std::optional<std::string>& value) {
    return value ? CsdkObject(*value).dump() : "null";
}

}  // namespace

// Counts bytes, not characters: 16 characters with one two-byte UTF-8 letter among them make 17
// and are refused.
bool CsdkChatConnEncrypt::KeyFits(std::string_view key) {
    if (key.size() == kBlock) return true;
    Debug::LogError("key error");
    return false;
}

std::optional<std::vector<uint8_t>> CsdkChatConnEncrypt::AesEncrypt(std::string_view plainText,
                                                                    std::string_view key) {
    if (!KeyFits(key)) return std::nullopt;
    auto blob = EncryptBytes(plainText, key);
    if (!blob) {
        Debug::LogError(blob.message());
        return std::nullopt;
    }
    return std::move(blob).value();
}

// Even an empty text encrypts to 32 bytes, so an empty result means failure. AesEncryptBody, Json
// and Form rely on this.
std::string CsdkChatConnEncrypt::AesEncryptStr(std::string_view plainText, std::string_view key) {
    auto blob = AesEncrypt(plainText, key);
    return blob ? runtime::Base64::Encode(*blob) : std::string();
}

std::optional<std::vector<uint8_t>> CsdkChatConnEncrypt::AesEncryptBody(std::string_view plainText,
                                                                        std::string_view key) {
    const std::string text = AesEncryptStr(plainText, key);
    if (text.empty()) return std::nullopt;
    return std::vector<uint8_t>(text.begin(), text.end());
}

Result<std::string> CsdkChatConnEncrypt::Decrypt(std::string_view encryptText,
                                                 std::string_view keyText) {
    auto blob = runtime::Base64::Decode(encryptText);
    if (!blob) return Result<std::string>::Fail(-99, "cipher text is not Base64");
    return DecryptBytes(*blob, keyText);
}

// An empty result can be a failure or a text that really was empty; a caller that must tell them
// apart uses Decrypt.
std::string CsdkChatConnEncrypt::AesDecrypt(std::string_view encryptText,
                                            std::string_view keyText) {
    auto plain = Decrypt(encryptText, keyText);
    if (!plain) {
        Debug::LogError(plain.message());
        return {};
    }
    return std::move(plain).value();
}

std::string CsdkChatConnEncrypt::AesDecryptBody(const std::vector<uint8_t>& encryptData,
                                                std::string_view keyText) {
    const std::string text(encryptData.begin(), encryptData.end());
    return AesDecrypt(runtime::Utf8::Sanitize(text), keyText);
}

std::string CsdkChatConnEncrypt::UpperMd5(std::string_view text) {
    std::string digest = runtime::HashAlgorithmHelper<runtime::MD5>::ComputeHash(text);
    // The cast matters because toupper is undefined for negative char values.
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return digest;
}

std::string CsdkChatConnEncrypt::SignText(SignMap& data, std::string_view key) {
    SignMap entries;
    // Swapping takes the entries without copying and leaves the caller's map empty, so a map has
    // to be refilled before it is signed again.
    entries.swap(data);
    std::string text;
    // The map iterates in key order: b=2 and an absent a, signed with key K, give "a=&b=2&K".
    for (const auto& [name, value] : entries) {
        text.append(name).append("=");
        if (value) text.append(*value);
        text.append("&");
    }
    text.append(key);
    return text;
}

std::string CsdkChatConnEncrypt::Sign(SignMap& data, std::string_view key) {
    return UpperMd5(SignText(data, key));
}

std::string CsdkChatConnEncrypt::SignSample(SignMap& data, std::string_view key) {
    return Sign(data, key);
}

std::string CsdkChatConnEncrypt::SignObject(SignMap& data, std::string_view key) {
    return Sign(data, key);
}

// Gives the same text as SignText over these three names, which are already in sorted order here;
// reordering them would change every signature.
std::string CsdkChatConnEncrypt::SignSafe(std::string_view key, std::string_view data,
                                          std::string_view productId,
                                          std::string_view timeStampStr) {
    std::string text;
    text.append("data=").append(data).append("&productId=").append(productId);
    text.append("&timestamp=").append(timeStampStr).append("&").append(key);
    return UpperMd5(text);
}

std::optional<std::string> CsdkChatConnEncrypt::Json(std::string_view args,
                                                     std::string_view productId,
                                                     std::string_view key, bool encode) {
    try {
        std::string data(args);
        if (encode) data = AesEncryptStr(args, key);
        // With encode on, this is a failed encryption; with it off, simply empty args.
        if (data.empty()) return std::string();
        // Read once and used for both signature and envelope, since a second read could differ and
        // the signature would no longer match.
        const std::string timestamp = GetTimeStampStr();
        const std::string sign = SignSafe(key, data, productId, timestamp);
        std::string json =
            "{\"sign\":" + JsonText(sign) + ",\"productId\":" + JsonText(std::string(productId)) +
            ",\"data\":" + JsonText(data) + ",\"timestamp\":" + JsonText(timestamp) + "}";
        return json;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("CsdkChatConnEncrypt.Json: ") + e.what());
        return std::nullopt;
    }
}

std::optional<std::string> CsdkChatConnEncrypt::Json(const CsdkObject& args,
                                                     std::string_view productId,
                                                     std::string_view key) {
    try {
        // A string is signed without its JSON quotes and null as empty text, so null gives
        // "data=&productId=...", while the envelope below still carries args as the original
        // value.
        const std::string text = args.is_string() ? args.get<std::string>()
                                 : args.is_null() ? std::string()
                                                  : args.dump();
        const std::string timestamp = GetTimeStampStr();
        CsdkObject envelope = CsdkObject::object();
        envelope["sign"] = SignSafe(key, text, productId, timestamp);
        envelope["productId"] = std::string(productId);
        envelope["data"] = args;
        envelope["timestamp"] = timestamp;
        return envelope.dump();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("CsdkChatConnEncrypt.Json: ") + e.what());
        return std::nullopt;
    }
}

std::optional<CsdkChatConnEncrypt::FormSections> CsdkChatConnEncrypt::Form(
    std::string_view args, std::string_view productId, std::string_view key) {
    const std::string data = AesEncryptStr(args, key);
    if (data.empty()) return std::nullopt;
    const std::string timestamp = GetTimeStampStr();
    FormSections sections{{"timestamp", timestamp},
                          {"productId", std::string(productId)},
                          {"data", data},
                          {"sign", SignSafe(key, data, productId, timestamp)}};
    // The token is read at call time and added after signing, so the signature does not cover it.
    // Without a config or with an empty token the section is left out.
    if (auto config = CsdkChatConnService::Instance()->InnerConfig()) {
        std::string token = config->Token();
        if (!token.empty()) sections.emplace_back("apiToken", std::move(token));
    }
    return sections;
}

std::string CsdkChatConnEncrypt::GetTimeStampStr() {
    return runtime::VornDateFormatUtil::GetTimeStampStr();
}

std::string CsdkChatConnEncrypt::GetTimeStampStrSecond() {
    return runtime::VornDateFormatUtil::GetTimeStampStrSecond();
}

int64_t CsdkChatConnEncrypt::GetTimeStamp() {
    // Parses the millisecond text, so the number and the text form share one clock source and
    // rounding.
    return std::stoll(GetTimeStampStr());
}

}  // namespace vorn::chat
