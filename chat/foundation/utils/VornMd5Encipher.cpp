/*
 * Hashes a text with MD5 through the runtime's generic hash helper and returns the resulting
 * string.
 */
#include "chat/foundation/utils/VornMd5Encipher.h"

#include "runtime/digest/HashAlgorithmHelper.h"
#include "runtime/digest/MD5.h"

namespace vorn::chat {

std::string VornMd5Encipher::GetMD5Hash(std::string_view input) {
    return runtime::HashAlgorithmHelper<runtime::MD5>::ComputeHash(input);
}

}  // namespace vorn::chat
