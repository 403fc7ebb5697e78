/*
 * Takes a package from its first manifest to loaded assets, mostly through operations that
 * OperationSystem drives. The Async methods only build and start an operation; its OnStart and
 * later OnUpdate calls do the work, polling a text fetch or a cache check until it has an answer.
 * InitializeAsync has to come first, as it creates the two file systems that everything else
 * reads. The active manifest then decides which bundle a location means and which bundles are
 * missing. A version is stored only while none of its bundles is missing, a test made after a
 * manifest update and again after a download.
 */
#include "engine/assets/ResourcePackage.h"

#include <atomic>
#include <set>
#include <stdexcept>

#include "engine/assets/AssetPackages.h"
#include "engine/assets/ContentNames.h"
#include "engine/assets/DownloaderOperation.h"
#include "engine/assets/OperationSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/ThreadPool.h"
#include "engine/net/WebGetRequest.h"

namespace vorn::engine::assets {
namespace {
// 16 * 2^20 = 16777216 bytes, the most a fetched version or manifest text may take.
constexpr size_t kMaxTextBytes = size_t{16} << 20;
}  // namespace

namespace detail {

// Checks the cache against a manifest on a pool thread, so hashing never holds up a frame.
struct CacheVerification {
    // Raised last, after RebuildRecords has returned. The atomic store and load also make the
    // rebuilt records visible to the thread that sees true.
    std::atomic<bool> done{false};
    // The job holds its own references to the result and the cache and its own copy of the
    // manifest, so it can outlive the operation that started it.
    static std::shared_ptr<CacheVerification> Start(std::shared_ptr<CacheFileSystem> cache,
                                                    PackageManifest manifest) {
        auto work = std::make_shared<CacheVerification>();
        bool queued = ThreadPool::Shared().Enqueue([work, cache, manifest] {
            cache->RebuildRecords(manifest);
            work->done = true;
        });
        // When the pool takes no job, the check runs on the calling thread and blocks it. Setting
        // done here too keeps the pollers from waiting forever.
        if (!queued) {
            cache->RebuildRecords(manifest);
            work->done = true;
        }
        return work;
    }
};

// A text fetched from the main URL, else from the fallback URL.
struct TextFetch {
    std::vector<std::string> urls;
    // Index of the next URL to try. It moves on as a URL is taken, so each entry is asked at most
    // once.
    size_t next = 0;
    int timeout = 60;
    std::shared_ptr<WebGetRequest> request;
    std::string errors;

    // Sends a request to the next non-empty URL and answers false once the list is used up. With
    // {"", "b"} the first call skips index 0, asks index 1 and leaves next at 2.
    bool Begin() {
        while (next < urls.size()) {
            const std::string& url = urls[next++];
            if (url.empty()) continue;
            request = WebGetRequest::Get(url);
            request->SetTimeout(timeout);
            request->SetMaxResponseBytes(kMaxTextBytes);
            request->SendWebRequest();
            return true;
        }
        return false;
    }
    // Null while waiting; the body, or the failure once every URL was asked.
    std::optional<Result<std::string>> Poll() {
        // The first poll finds no request and starts one. If that fails, the list held no usable
        // URL, which is an error and not a wait.
        if (!request || !request->isDone()) {
            if (!request && !Begin()) return Result<std::string>(Error{-1, "no URL to ask"});
            return std::nullopt;
        }
        if (request->succeeded()) return Result<std::string>(request->text());
        // Failures are joined with "; ", so the final message covers the main URL and the
        // fallback.
        errors += (errors.empty() ? "" : "; ") + request->error() + " (" +
                  HttpClient::LoggableUrl(request->url()) + ")";
        // After the last URL has failed the request stays null, and a further poll would answer
        // "no URL to ask" in place of the gathered errors. Callers therefore stop at the first
        // answer.
        request.reset();
        if (Begin()) return std::nullopt;
        return Result<std::string>(Error{-1, errors});
    }
    // There is nothing to dispose before the first poll or after the last failure.
    void Abort() {
        if (request) request->Dispose();
    }
};

}  // namespace detail

// --- initialisation ------------------------------------------------------------------------

void InitializationOperation::OnStart() {
    SetProcessing();
    auto& p = *package_;
    // The shipped manifest is the first candidate; a readable cached one replaces it below.
    std::optional<PackageManifest> active;
    if (auto shipped = p.builtin_->LoadManifest(); !shipped)
        Debug::LogWarning("[" + p.name_ + "] built-in manifest not read: " + shipped.message());
    else
        active = *shipped;
    // A stored version had all its bundles present when it was written, so its manifest wins over
    // the shipped one. If that manifest cannot be read, the shipped one stays the candidate and
    // only a warning is logged.
    if (auto version = p.cache_->LoadActiveVersion()) {
        if (auto cached = p.cache_->LoadManifest(*version))
            active = std::move(*cached);
        else
            Debug::LogWarning("[" + p.name_ + "] cached manifest not read: " + cached.message());
    }
    p.manifest_ = active;
    // Without a manifest there is nothing to check the cache against. The package still counts as
    // initialised, so a version and its manifest can be requested from the host.
    if (!active) {
        p.initialized_ = true;
        Succeed();
        return;
    }
    work_ = detail::CacheVerification::Start(p.cache_, *active);
}

// The package becomes initialised here and not on the pool thread, which only touches the cache
// and the done flag.
void InitializationOperation::OnUpdate() {
    if (!work_ || !work_->done) return;
    package_->initialized_ = true;
    Succeed();
}

// --- version -------------------------------------------------------------------------------

void RequestPackageVersionOperation::OnStart() {
    SetProcessing();
    if (!package_->initialized_) return Fail("package is not initialised");
    std::string name = PackageManifest::VersionFileName(package_->name_);
    // The changing query keeps an HTTP cache from matching an earlier answer. Without an engine
    // the value is 0.
    if (appendTimeTicks_) {
        auto* engine = Engine::Current();
        name += "?t=" + std::to_string(engine ? engine->clock().UtcNowMs() : 0);
    }
    fetch_ = std::make_shared<detail::TextFetch>();
    // The list is empty when the cache has no remote services; the poll below then fails the
    // operation.
    fetch_->urls = package_->RemoteUrls(name);
    fetch_->timeout = timeout_;
    // Polling at once sends the request now instead of at the next update.
    OnUpdate();
}

void RequestPackageVersionOperation::OnUpdate() {
    // Two layers: an empty optional means still waiting, and a filled one holds either the text or
    // the error.
    auto polled = fetch_->Poll();
    if (!polled) return;
    if (!*polled) return Fail(polled->message());
    auto version = PackageManifest::ParseVersion(polled->value());
    if (!version) return Fail(version.message());
    version_ = *version;
    Succeed();
}

void RequestPackageVersionOperation::OnAbort() {
    if (fetch_) fetch_->Abort();
}

// --- manifest ------------------------------------------------------------------------------

void UpdatePackageManifestOperation::OnStart() {
    SetProcessing();
    auto& p = *package_;
    if (!p.initialized_) return Fail("package is not initialised");
    // The version becomes part of a file name and a URL, so it is checked before either is built.
    if (!ContentNames::IsPlainToken(version_)) return Fail("refused version \"" + version_ + "\"");
    // Nothing to fetch or verify, but bundles may have arrived since the version was last tested
    // for completeness, so that test is repeated.
    if (p.manifest_ && p.manifest_->packageVersion == version_) {
        p.KeepVersionIfComplete();
        return Succeed();
    }
    // A manifest already in the cache spares the request and need not be saved again.
    if (auto cached = p.cache_->LoadManifest(version_)) return Activate(std::move(*cached), false);
    fetch_ = std::make_shared<detail::TextFetch>();
    fetch_->urls = p.RemoteUrls(PackageManifest::ManifestFileName(p.name_, version_));
    fetch_->timeout = timeout_;
    OnUpdate();
}

// Moves the operation from fetching to verifying. Saving comes first, so a failed save leaves the
// package on its old manifest. Dropping fetch_ is what sends later updates to the second half of
// OnUpdate.
void UpdatePackageManifestOperation::Activate(PackageManifest manifest, bool save) {
    if (save) {
        auto saved = package_->cache_->SaveManifest(manifest);
        if (!saved) return Fail(saved.message());
    }
    fetch_.reset();
    // Start copies the manifest, so this has to precede the move into pending_.
    verifying_ = detail::CacheVerification::Start(package_->cache_, manifest);
    pending_ = std::move(manifest);
}

void UpdatePackageManifestOperation::OnUpdate() {
    if (fetch_) {
        auto polled = fetch_->Poll();
        if (!polled) return;
        if (!*polled) return Fail(polled->message());
        auto manifest = PackageManifest::Parse(polled->value());
        if (!manifest) return Fail(manifest.message());
        // The text must name the package and version that were asked for: a request for 1.5
        // answered with a manifest of 1.4 fails here, before anything is saved.
        if (manifest->packageName != package_->name_ || manifest->packageVersion != version_)
            return Fail("manifest names package " + manifest->packageName + " version " +
                        manifest->packageVersion);
        return Activate(std::move(*manifest), true);
    }
    if (!verifying_ || !verifying_->done) return;
    // Until this point loads still resolve through the old manifest. The completeness test reads
    // manifest_, so it must follow the assignment; if no bundle is missing, the version is stored
    // without a download.
    package_->manifest_ = std::move(pending_);
    package_->KeepVersionIfComplete();
    Succeed();
}

void UpdatePackageManifestOperation::OnAbort() {
    if (fetch_) fetch_->Abort();
}

// --- scenes and unloading ------------------------------------------------------------------

void SceneLoadOperation::OnStart() {
    SetProcessing();
    auto* engine = Engine::Current();
    if (!engine) return Fail("no engine to load the scene");
    // The read is synchronous; only the scene load that follows is spread over updates.
    auto bytes = package_->ReadBundle(location_);
    if (!bytes) return Fail(bytes.message());
    std::string scene = *bytes;
    const auto blank = " \t\r\n";
    // Trims blanks at both ends, so " Town\r\n" becomes "Town". Text of blanks alone is erased
    // whole, because erase throws on a start of npos.
    scene.erase(0, scene.find_first_not_of(blank) == std::string::npos
                       ? scene.size()
                       : scene.find_first_not_of(blank));
    // On an empty string find_last_not_of gives npos, and npos + 1 wraps to 0, a valid start for
    // erase.
    scene.erase(scene.find_last_not_of(blank) + 1);
    if (scene.empty()) scene = location_;
    if (!engine->HasScene(scene)) return Fail("scene " + scene + " is not registered");
    load_ = engine->LoadSceneAsync(scene, mode_);
    if (!load_) return Fail("scene " + scene + " could not be loaded");
}

void SceneLoadOperation::OnUpdate() {
    if (!load_) return;
    SetProgress(load_->progress());
    if (load_->isDone()) Succeed();
}

// The handles are released at once; the operation itself succeeds only at its next update.
void UnloadAllAssetsOperation::OnStart() {
    SetProcessing();
    package_->ReleaseAll();
}

void UnloadAllAssetsOperation::OnUpdate() {
    Succeed();
}

// --- package -------------------------------------------------------------------------------

std::shared_ptr<InitializationOperation> ResourcePackage::InitializeAsync(
    HostPlayModeParameters parameters) {
    VORN_MAIN_THREAD_ONLY("ResourcePackage::InitializeAsync");
    auto& builtinParameters = parameters.builtinFileSystemParameters;
    if (builtinParameters.rootDirectory.empty())
        builtinParameters.rootDirectory =
            BuiltinFileSystem::DefaultRoot(Application::streamingAssetsPath(), name_);
    auto& cacheParameters = parameters.cacheFileSystemParameters;
    if (cacheParameters.rootDirectory.empty())
        cacheParameters.rootDirectory =
            CacheFileSystem::DefaultRoot(Application::persistentDataPath(), name_);
    // Derived from the cache root, so it must come after that root has received its default.
    if (builtinParameters.damagedListPath.empty())
        builtinParameters.damagedListPath =
            CacheFileSystem::DamagedShippedListPath(cacheParameters.rootDirectory);
    builtin_ = std::make_shared<BuiltinFileSystem>(name_, std::move(builtinParameters));
    cache_ = std::make_shared<CacheFileSystem>(name_, std::move(cacheParameters));
    // A repeated call also lands here: version and manifest requests are refused until the new
    // operation finishes, while the previous manifest stays set until that operation starts.
    initialized_ = false;
    auto op = std::make_shared<InitializationOperation>(shared_from_this());
    OperationSystem::StartOperation(op);
    return op;
}

std::shared_ptr<RequestPackageVersionOperation> ResourcePackage::RequestPackageVersionAsync(
    bool appendTimeTicks, int timeout) {
    VORN_MAIN_THREAD_ONLY("ResourcePackage::RequestPackageVersionAsync");
    auto op = std::make_shared<RequestPackageVersionOperation>(shared_from_this(), appendTimeTicks,
                                                               timeout);
    OperationSystem::StartOperation(op);
    return op;
}

std::shared_ptr<UpdatePackageManifestOperation> ResourcePackage::UpdatePackageManifestAsync(
    const std::string& packageVersion, int timeout) {
    VORN_MAIN_THREAD_ONLY("ResourcePackage::UpdatePackageManifestAsync");
    auto op = std::make_shared<UpdatePackageManifestOperation>(shared_from_this(), packageVersion,
                                                               timeout);
    OperationSystem::StartOperation(op);
    return op;
}

std::string ResourcePackage::GetPackageVersion() const {
    VORN_MAIN_THREAD_ONLY("ResourcePackage::GetPackageVersion");
    if (!manifest_) throw std::runtime_error("package " + name_ + " has no manifest");
    return manifest_->packageVersion;
}

// The order matters, as TextFetch asks the main URL first. Before InitializeAsync there is no
// cache and the list is empty.
std::vector<std::string> ResourcePackage::RemoteUrls(const std::string& fileName) const {
    auto remote = cache_ ? cache_->GetRemoteServices() : nullptr;
    if (!remote) return {};
    return {remote->GetRemoteMainURL(fileName), remote->GetRemoteFallbackURL(fileName)};
}

// A manifest is only set after InitializeAsync has created both file systems, so they are not
// tested for null. Missing bundles with the CacheIds A, A and B give two entries.
std::vector<BundleInfo> ResourcePackage::MissingBundles() const {
    std::vector<BundleInfo> missing;
    if (!manifest_) return missing;
    std::set<std::string> ids;
    for (const auto& bundle : manifest_->bundles) {
        if (builtin_->Exists(bundle) || cache_->Exists(bundle)) continue;
        if (!ids.insert(bundle.CacheId()).second) continue;  // same bytes as another bundle
        missing.push_back({bundle, cache_});
    }
    return missing;
}

// With "1.4" stored and "1.5" active but one bundle short, "1.4" stays stored, and the next start
// goes back to it.
void ResourcePackage::KeepVersionIfComplete() {
    if (!manifest_ || !MissingBundles().empty()) return;
    auto saved = cache_->LoadActiveVersion();
    if (saved && *saved == manifest_->packageVersion) return;
    // A failed write is only logged; the active manifest stays in use.
    if (auto kept = cache_->SaveActiveVersion(manifest_->packageVersion); !kept)
        Debug::LogError("[" + name_ + "] version not kept: " + kept.message());
}

std::shared_ptr<ResourceDownloaderOperation> ResourcePackage::CreateResourceDownloader(
    int downloadingMaxNumber, int failedTryAgain, int timeout) {
    VORN_MAIN_THREAD_ONLY("ResourcePackage::CreateResourceDownloader");
    auto list = MissingBundles();
    std::shared_ptr<ResourceDownloaderOperation> op;
    if (const auto& factory = AssetPackages::downloaderFactory())
        op = factory(name_, std::move(list), downloadingMaxNumber, failedTryAgain, timeout);
    if (!op)
        op = std::make_shared<DownloaderOperation>(name_, std::move(list), downloadingMaxNumber,
                                                   failedTryAgain, timeout);
    // A weak reference, so a downloader the caller keeps does not keep the package alive.
    // Assigning another function to DownloadSucceededCallback replaces this one, and with it the
    // storing of the version after the download.
    std::weak_ptr<ResourcePackage> weak = shared_from_this();
    op->DownloadSucceededCallback = [weak] {
        if (auto package = weak.lock()) package->KeepVersionIfComplete();
    };
    return op;
}

Result<std::string> ResourcePackage::ReadBundle(const std::string& location) const {
    if (!manifest_) return Error{-1, "package " + name_ + " has no manifest"};
    const ManifestBundle* bundle = manifest_->FindByAsset(location);
    if (!bundle) return Error{-1, "asset " + location + " is not in package " + name_};
    // A shipped bundle is preferred even when the cache holds it too.
    if (builtin_->Exists(*bundle)) return builtin_->ReadFile(*bundle);
    return cache_->ReadFile(*bundle);
}

std::shared_ptr<AssetHandle> ResourcePackage::LoadAssetSync(const std::string& location) {
    VORN_MAIN_THREAD_ONLY("ResourcePackage::LoadAssetSync");
    auto bytes = ReadBundle(location);
    if (!bytes) {
        Debug::LogError("[" + name_ + "] " + bytes.message());
        return AssetHandle::Failed(location, bytes.message());
    }
    auto handle = std::make_shared<AssetHandle>(location, std::move(*bytes));
    // Entries whose handles are gone are dropped at each load, so the list does not grow with
    // every load ever made.
    std::erase_if(handles_, [](const auto& h) { return h.expired(); });
    // Only a weak reference is kept, so the caller decides how long the asset lives. Loading one
    // location twice gives two handles.
    handles_.push_back(handle);
    return handle;
}

std::shared_ptr<AssetHandle> ResourcePackage::LoadRawFileSync(const std::string& location) {
    VORN_MAIN_THREAD_ONLY("ResourcePackage::LoadRawFileSync");
    return LoadAssetSync(location);
}

std::shared_ptr<SceneLoadOperation> ResourcePackage::LoadSceneAsync(const std::string& location,
                                                                    SceneLoadKind mode) {
    VORN_MAIN_THREAD_ONLY("ResourcePackage::LoadSceneAsync");
    // The operation shares ownership of the package, which therefore lives at least as long as the
    // operation.
    auto op = std::make_shared<SceneLoadOperation>(shared_from_this(), location, mode);
    OperationSystem::StartOperation(op);
    return op;
}

std::shared_ptr<UnloadAllAssetsOperation> ResourcePackage::UnloadAllAssetsAsync() {
    VORN_MAIN_THREAD_ONLY("ResourcePackage::UnloadAllAssetsAsync");
    auto op = std::make_shared<UnloadAllAssetsOperation>(shared_from_this());
    OperationSystem::StartOperation(op);
    return op;
}

// Counts handles, not locations: an asset loaded twice counts as 2 while both handles are held and
// valid.
size_t ResourcePackage::LoadedAssetCount() const {
    VORN_MAIN_THREAD_ONLY("ResourcePackage::LoadedAssetCount");
    size_t live = 0;
    for (const auto& weak : handles_)
        if (auto h = weak.lock(); h && h->IsValid()) ++live;
    return live;
}

// Handles that callers still hold are released in place. With the list cleared, LoadedAssetCount
// answers 0 until the next load.
void ResourcePackage::ReleaseAll() {
    for (const auto& weak : handles_)
        if (auto handle = weak.lock()) handle->Release();
    handles_.clear();
}

}  // namespace vorn::engine::assets
