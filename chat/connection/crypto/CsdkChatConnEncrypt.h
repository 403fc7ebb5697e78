#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chat/foundation/entities/CsdkJsonMapper.h"
#include "engine/core/Result.h"

namespace vorn::chat {

// Protection and signing of the bodies the chat SDK sends as JSON: AES-128-CBC under the
// product key with a fresh 16-character vector in front of the cipher text, Base64 text and
// body forms, the sorted key/value signature, and the signed envelope {sign, productId, data,
// timestamp}. The product key must be exactly 16 UTF-8 bytes. No operation throws; failures
// go to the console as errors (never with the key or the data) and give the empty text or
// nothing, as each says. Any thread: the vector comes from the cryptographic random source.
class CsdkChatConnEncrypt {
public:
    // A key/value map to sign; values are texts, an absent value signs as nothing.
    using SignMap = std::map<std::string, std::optional<std::string>>;
    using FormSections = std::vector<std::pair<std::string, std::string>>;

    static constexpr size_t kIvLength = 16;
    // The 60 characters a vector is drawn from: digits and both cases of the Latin letters
    // except O.
    static constexpr std::string_view kIvAlphabet =
        "0123456789ABCDEFGHIJKLMNPQRSTUVWXYZabcdefghijklmnpqrstuvwxyz";

    // Base64 of the blob; empty when the key is not 16 bytes or encryption failed.
    static std::string AesEncryptStr(std::string_view plainText, std::string_view key);
    // The vector and the cipher text; nothing when the key is not 16 bytes or encryption
    // failed.
    static std::optional<std::vector<uint8_t>> AesEncrypt(std::string_view plainText,
                                                          std::string_view key);
    // The UTF-8 bytes of the Base64 text; nothing when that text is empty.
    static std::optional<std::vector<uint8_t>> AesEncryptBody(std::string_view plainText,
                                                              std::string_view key);
    // The plain text of a Base64 text form; the empty text (and a console error) on any
    // failure.
    static std::string AesDecrypt(std::string_view encryptText, std::string_view keyText);
    static std::string AesDecryptBody(const std::vector<uint8_t>& encryptData,
                                      std::string_view keyText);
    // The same decryption as a value inside the tree: a text that is not Base64, shorter than
    // a vector and one block, under a key that is not 16 bytes, or badly padded is an error.
    static Result<std::string> Decrypt(std::string_view encryptText, std::string_view keyText);

    // Upper-case MD5 hex of "k1=v1&k2=v2&...&" + key over the entries sorted by key (code
    // unit order, so upper case first). The map is emptied. An empty map signs "" + key.
    static std::string Sign(SignMap& data, std::string_view key);
    static std::string SignSample(SignMap& data, std::string_view key);
    static std::string SignObject(SignMap& data, std::string_view key);
    // The signature of the three-member envelope map, built directly.
    static std::string SignSafe(std::string_view key, std::string_view data,
                                std::string_view productId, std::string_view timeStampStr);

    // The signed envelope with args (encrypted first when encode) as data; the empty text
    // when the data is empty (a bad key with encode on gives that too); nothing on failure.
    static std::optional<std::string> Json(std::string_view args, std::string_view productId,
                                           std::string_view key, bool encode);
    // The signed envelope with a value of any kind as data, unencrypted: the value's text
    // form is signed (a text as itself, anything else as its JSON).
    static std::optional<std::string> Json(const CsdkObject& args, std::string_view productId,
                                           std::string_view key);
    // The envelope as named multipart sections: timestamp, productId, data (encrypted), sign,
    // then apiToken when the connection holds a token. Nothing when the encrypted data is
    // empty.
    static std::optional<FormSections> Form(std::string_view args, std::string_view productId,
                                            std::string_view key);

    // Milliseconds (seconds) since 1970 UTC, rounded to the nearest whole unit, in decimal.
    static std::string GetTimeStampStr();
    static std::string GetTimeStampStrSecond();
    static int64_t GetTimeStamp();

private:
    static std::string SignText(SignMap& data, std::string_view key);
    static std::string UpperMd5(std::string_view text);
    static bool KeyFits(std::string_view key);
};

}  // namespace vorn::chat
