#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn::runtime {

// AES in ECB mode over text or bytes (a 16-, 24- or 32-byte key picks AES-128, -192 or
// -256), through OpenSSL. Byte strings are std::string. Every operation catches its own
// failure, writes "CSDKCryptoHelper->" and the reason to the console at error level (never
// the key or the data) and answers nothing.
class CSDKCryptoHelper {
public:
    // Base64 of AES-ECB-PKCS#7 over the UTF-8 bytes of value.
    static std::optional<std::string> EncryptStr(std::string_view value, std::string_view key);
    // The reverse, decoded as UTF-8: invalid bytes become U+FFFD.
    static std::optional<std::string> DecryptStr(std::string_view value, std::string_view key);
    static std::optional<std::string> AesEncrypt(std::string_view bytes, std::string_view Key);
    static std::optional<std::string> AesDecrypt(std::string_view bytes, std::string_view Key);
    // Input must be a multiple of 16 bytes.
    static std::optional<std::string> AesEncryptWithNoPadding(std::string_view bytes,
                                                              std::string_view Key);
    static std::optional<std::string> AesDecryptWithNoPadding(std::string_view bytes,
                                                              std::string_view Key);

    static void TraceError(std::string_view text);
};

}  // namespace vorn::runtime
