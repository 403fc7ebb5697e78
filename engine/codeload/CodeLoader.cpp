#include "engine/codeload/CodeLoader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <variant>

#include "engine/assets/FileDigest.h"
#include "engine/codeload/CodePackageEntry.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine::codeload {

namespace {

// Loads happen on the main thread; the tables are also read from elsewhere (a package's own
// threads may ask IsSupplemented), so they sit behind one lock that no entry is called under.
struct LoaderState {
    vorn::Mutex mutex;
    // By SHA-256: what the bytes became the first time, a package or the failure they met.
    std::map<std::string, std::variant<std::shared_ptr<CodePackage>, Error>> bySha
        GUARDED_BY(mutex);
    std::vector<std::shared_ptr<CodePackage>> loaded GUARDED_BY(mutex);
    std::set<std::string> supplemented GUARDED_BY(mutex);
    std::string hostImageName GUARDED_BY(mutex) = "vorn-client";
};

LoaderState& State() {
    static LoaderState state;
    return state;
}

// The bytes are the manifest entry's: the same size and SHA-256.
Result<void> CheckContent(std::string_view bytes, const assets::ManifestBundle& entry,
                          const std::string& sha256) {
    if (static_cast<int64_t>(bytes.size()) != entry.fileSize)
        return Error{-1, entry.bundleName + ": " + std::to_string(bytes.size()) +
                             " bytes instead of the manifest's " + std::to_string(entry.fileSize)};
    if (sha256 != entry.fileHash)
        return Error{-1, entry.bundleName + ": the SHA-256 is not the manifest's"};
    return Ok();
}

// An anonymous memory file holding the bytes, sealed so nothing changes them once checked.
Result<int> SealedMemoryFile(std::string_view bytes) {
    int fd = memfd_create("vorn-code-package", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return Error{-1, std::string("memfd_create: ") + std::strerror(errno)};
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string reason = std::strerror(errno);
            close(fd);
            return Error{-1, "writing the memory file: " + reason};
        }
        written += static_cast<size_t>(n);
    }
    if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        std::string reason = std::strerror(errno);
        close(fd);
        return Error{-1, "sealing the memory file: " + reason};
    }
    return fd;
}

uint64_t CurrentRun() {
    auto* engine = Engine::Current();
    return engine ? engine->runId() : 0;
}

// A package mapped under an earlier engine registered with that one: it enters again, so the
// current engine knows its scenes and components too.
Result<void> EnterAgain(CodePackage& package) {
    if (package.enteredRun() == CurrentRun()) return Ok();
    auto entry = reinterpret_cast<VornCodePackageMainFn>(package.FindSymbol(kCodePackageEntryName));
    const VornCodePackageInfo* info = entry ? entry(kCodePackageEntryVersion) : nullptr;
    if (!info) return Error{-1, package.FullName() + " refused to enter again"};
    package.SetEnteredRun(CurrentRun());
    return Ok();
}

Result<std::shared_ptr<CodePackage>> MapAndEnter(std::string_view bytes, const std::string& sha) {
    auto fd = SealedMemoryFile(bytes);
    if (!fd) return fd.error();
    // The loader maps what the descriptor refers to; the name is only the descriptor's. The
    // dynamic loader answers a name it has mapped before with that library, so the descriptor
    // stays open while its library is mapped: no later memory file can get its number.
    const std::string path = "/proc/self/fd/" + std::to_string(*fd);
    // Every host symbol is bound now, so a package built against another host fails here
    // instead of at its first call; its own symbols stay out of later packages' way.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        close(*fd);
        return Error{-1, std::string("the library does not load: ") + (reason ? reason : "?")};
    }
    auto entry = reinterpret_cast<VornCodePackageMainFn>(dlsym(library, kCodePackageEntryName));
    // Once mapped, a library stays mapped, and its descriptor open, for the life of the
    // process: its constructors have run, its entry may have registered code with the engine,
    // and an unmap may be refused anyway (unique symbols), which would leave its name taken.
    if (!entry) return Error{-1, std::string("the library has no entry ") + kCodePackageEntryName};
    const VornCodePackageInfo* info = entry(kCodePackageEntryVersion);
    if (!info || info->entryVersion != kCodePackageEntryVersion || !info->fullName ||
        !*info->fullName)
        return Error{-1, "the package's entry refused this host (entry version " +
                             std::to_string(kCodePackageEntryVersion) + ")"};
    return std::make_shared<CodePackage>(info->fullName, sha, library, CurrentRun());
}

}  // namespace

Result<std::shared_ptr<CodePackage>> CodeLoader::LoadCodePackage(
    std::string_view bytes, const assets::ManifestBundle& manifestEntry) {
    VORN_MAIN_THREAD_ONLY("CodeLoader::LoadCodePackage");
    const std::string sha = assets::FileDigest::Of(bytes).sha256;
    if (auto checked = CheckContent(bytes, manifestEntry, sha); !checked) return checked.error();
    auto& state = State();
    std::shared_ptr<CodePackage> mapped;
    {
        vorn::MutexLock lock(state.mutex);
        if (auto it = state.bySha.find(sha); it != state.bySha.end()) {
            auto* package = std::get_if<std::shared_ptr<CodePackage>>(&it->second);
            if (!package) return std::get<Error>(it->second);
            mapped = *package;
        }
    }
    if (mapped) {
        if (auto entered = EnterAgain(*mapped); !entered) return entered.error();
        return mapped;
    }
    auto loaded = MapAndEnter(bytes, sha);
    vorn::MutexLock lock(state.mutex);
    if (loaded) {
        state.bySha.emplace(sha, *loaded);
        state.loaded.push_back(*loaded);
    } else {
        state.bySha.emplace(sha, loaded.error());
    }
    return loaded;
}

MetadataErrorCode CodeLoader::SupplementMetadata(std::string_view bytes,
                                                 const assets::ManifestBundle& manifestEntry,
                                                 MetadataMode mode) {
    VORN_MAIN_THREAD_ONLY("CodeLoader::SupplementMetadata");
    const std::string sha = assets::FileDigest::Of(bytes).sha256;
    if (!CheckContent(bytes, manifestEntry, sha)) return MetadataErrorCode::ContentMismatch;
    auto supplement = MetadataSupplement::Parse(bytes);
    if (!supplement) return static_cast<MetadataErrorCode>(supplement.code());
    auto& state = State();
    vorn::MutexLock lock(state.mutex);
    if (mode == MetadataMode::Consistent && supplement->imageName != state.hostImageName)
        return MetadataErrorCode::ImageMismatch;
    state.supplemented.insert(supplement->entries.begin(), supplement->entries.end());
    return MetadataErrorCode::Ok;
}

bool CodeLoader::IsSupplemented(const std::string& entry) {
    auto& state = State();
    vorn::MutexLock lock(state.mutex);
    return state.supplemented.count(entry) > 0;
}

std::string CodeLoader::HostImageName() {
    auto& state = State();
    vorn::MutexLock lock(state.mutex);
    return state.hostImageName;
}

void CodeLoader::SetHostImageName(const std::string& name) {
    auto& state = State();
    vorn::MutexLock lock(state.mutex);
    state.hostImageName = name;
}

std::vector<std::shared_ptr<CodePackage>> CodeLoader::LoadedPackages() {
    auto& state = State();
    vorn::MutexLock lock(state.mutex);
    return state.loaded;
}

}  // namespace vorn::engine::codeload
