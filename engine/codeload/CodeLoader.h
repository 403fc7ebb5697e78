#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/PackageManifest.h"
#include "engine/codeload/CodePackage.h"
#include "engine/codeload/MetadataSupplement.h"
#include "engine/core/Result.h"

namespace vorn::engine::codeload {

// The hot-update code loader. A code package is a shared library whose bytes arrive in a
// content package; it is loaded only once its bytes match the size and SHA-256 its manifest
// entry states, from an anonymous sealed memory file (never from a path), and its entry
// (CodePackageEntry.h) binds it to the host's engine. The same bytes load once per process:
// a later load answers the package already mapped (or the failure it met); under a later
// engine than the one it entered, its entry runs again so that engine knows its scenes too.
// A metadata supplement is checked the same way, then parsed and accepted. Main thread.
class CodeLoader {
public:
    // Loads the bytes as a code package. Failures: the bytes are not the manifest's, the
    // library does not map (missing host symbol, not a library), it has no entry, or its
    // entry refuses the host. Bytes that failed the check are never mapped; a library that
    // was mapped stays mapped (what its constructors and entry set up may point into it).
    static Result<std::shared_ptr<CodePackage>> LoadCodePackage(
        std::string_view bytes, const assets::ManifestBundle& manifestEntry);

    // Supplements metadata from the bytes; answers the code, Ok for success.
    static MetadataErrorCode SupplementMetadata(std::string_view bytes,
                                                const assets::ManifestBundle& manifestEntry,
                                                MetadataMode mode);
    // True once an accepted supplement named the generic shape.
    static bool IsSupplemented(const std::string& entry);

    // The host image a consistent-mode supplement must name.
    static std::string HostImageName();
    static void SetHostImageName(const std::string& name);

    // Every package loaded so far, in load order.
    static std::vector<std::shared_ptr<CodePackage>> LoadedPackages();
};

}  // namespace vorn::engine::codeload
