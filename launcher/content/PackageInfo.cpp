/*
 * Takes one content package from creation to downloaded files and builds the URLs those files come
 * from. The public steps start coroutines that resolve a bool, but what one step leaves for the
 * next lives in the record's members. Order therefore matters: Initialize obtains the package,
 * CheckVersion needs that package, CheckManifest needs the version operation CheckVersion stored,
 * and PrepareDownloader makes the downloader that Download runs. CanUpdate chains the three
 * between Initialize and Download.
 */
#include "launcher/content/PackageInfo.h"

#include "engine/assets/AssetPackages.h"
#include "engine/core/Debug.h"
#include "launcher/content/RemoteServices.h"

namespace vorn::launcher {

using engine::Coroutine;
using engine::Debug;
using engine::Task;
using engine::assets::AssetPackages;
using engine::assets::OperationStatus;

// A value outside the four cases leaves the switch and reads as "None".
const char* PackageTypeName(PackageType type) {
    switch (type) {
        case PackageType::None:
            return "None";
        case PackageType::Normal:
            return "Normal";
        case PackageType::Extern:
            return "Extern";
        case PackageType::All:
            return "All";
    }
    return "None";
}

std::string RemoteServices::GetRemoteMainURL(const std::string& fileName) {
    auto package = package_.lock();
    return package ? package->MainUrl() + "/" + fileName : std::string();
}

std::string RemoteServices::GetRemoteFallbackURL(const std::string& fileName) {
    auto package = package_.lock();
    return package ? package->FallbackUrl() + "/" + fileName : std::string();
}

PackageInfo::PackageInfo(std::string name, std::string mainUrl, std::string fallbackUrl,
                         PackageType type)
    : name_(std::move(name)),
      mainUrl_(std::move(mainUrl)),
      fallbackUrl_(std::move(fallbackUrl)),
      type_(type) {}

// Compares the pointers, not only the name: if the package was dropped and another made under the
// same name, this record counts as not initialised.
bool PackageInfo::IsInitialized() const {
    return initialized_ && package_ && AssetPackages::TryGetPackage(name_) == package_;
}

Coroutine PackageInfo::InitializeSteps(Self self, Task<bool> result) {
    auto& p = *self;
    if (p.IsInitialized()) {
        result->Resolve(true);
        co_return;
    }
    // Anything of a package the asset-package system has dropped since goes with it.
    p.initialized_ = false;
    p.package_.reset();
    p.downloader_.reset();
    // Without this, CheckManifest would accept a version that was obtained through the dropped
    // package.
    p.versionOperation_.reset();
    p.manifestOperation_.reset();
    if (auto existing = AssetPackages::TryGetPackage(p.name_)) {
        p.package_ = existing;
        Debug::Log("[" + p.name_ + "] 资源包已存在，跳过创建步骤");
        p.initialized_ = true;
        result->Resolve(true);
        co_return;
    }
    auto created = AssetPackages::CreatePackage(p.name_);
    if (!created) {
        Debug::LogError("[" + p.name_ + "] 资源包初始化失败：" + created.message());
        result->Resolve(false);
        co_return;
    }
    auto package = *created;
    engine::assets::HostPlayModeParameters parameters;
    parameters.cacheFileSystemParameters.remoteServices = std::make_shared<RemoteServices>(self);
    auto init = package->InitializeAsync(std::move(parameters));
    co_await init;
    p.package_ = package;
    if (init->status() == OperationStatus::Succeeded) {
        Debug::Log("[" + p.name_ + "] 资源包初始化成功！");
        p.initialized_ = true;
    } else {
        Debug::LogError("[" + p.name_ + "] 资源包初始化失败：" + init->error());
    }
    result->Resolve(p.initialized_);
}

Coroutine PackageInfo::CheckVersionSteps(Self self, Task<bool> result) {
    auto& p = *self;
    if (!p.initialized_ || !p.package_) {
        Debug::LogError("[" + p.name_ + "] 包尚未初始化，无法检查版本");
        result->Resolve(false);
        co_return;
    }
    // Reading the local version only sets versionValid_. A failure is logged and does not stop the
    // request for the remote version below.
    try {
        const std::string version = p.package_->GetPackageVersion();
        Debug::Log("Current Version : " + version);
        p.versionValid_ = true;
    } catch (const std::exception& e) {
        Debug::LogException(e);
        p.versionValid_ = false;
    }
    // With no base URL there is no host to ask, so this leaves before the unlimited retry loop.
    // The false ends CanUpdate as well, and without a downloader TotalDownloadBytes reports 0.
    if (p.IsBuiltIn()) {
        Debug::Log("[" + p.name_ + "] is built into the app: no version to ask for");
        p.downloader_.reset();
        result->Resolve(false);
        co_return;
    }
    for (;;) {
        // Kept in a member and not a local, because CheckManifest later takes its version from
        // this operation.
        p.versionOperation_ = p.package_->RequestPackageVersionAsync(true, 60);
        co_await p.versionOperation_;
        if (p.versionOperation_->status() == OperationStatus::Succeeded) {
            Debug::Log("[" + p.name_ + "] 更新包版本成功：" +
                       p.versionOperation_->PackageVersion());
            result->Resolve(true);
            co_return;
        }
        Debug::LogWarning("[" + p.name_ + "] 更新包版本失败：" + p.versionOperation_->error());
        co_await engine::WaitSeconds(1.0);
    }
}

Coroutine PackageInfo::CheckManifestSteps(Self self, Task<bool> result) {
    auto& p = *self;
    // The stored operation is the gate, not the bool CheckVersion gave its caller; null means that
    // no version request has been started since the member was last cleared.
    if (!p.versionOperation_ || p.versionOperation_->status() != OperationStatus::Succeeded) {
        Debug::LogError("[" + p.name_ + "] 版本检查未完成，无法更新清单");
        result->Resolve(false);
        co_return;
    }
    // Copied once before the loop, so the retries keep asking for the same manifest even if
    // another version check replaces the operation meanwhile.
    const std::string version = p.versionOperation_->PackageVersion();
    for (;;) {
        p.manifestOperation_ = p.package_->UpdatePackageManifestAsync(version, 60);
        co_await p.manifestOperation_;
        if (p.manifestOperation_->status() == OperationStatus::Succeeded) {
            Debug::Log("[" + p.name_ + "] 更新包清单成功");
            result->Resolve(true);
            co_return;
        }
        Debug::LogWarning("[" + p.name_ + "] 更新包清单失败：" + p.manifestOperation_->error());
        co_await engine::WaitSeconds(1.0);
    }
}

// Uses package_ without a test, so it must follow a successful Initialize; CanUpdate gets here
// only after CheckVersion has tested it. The downloader takes the error callback the record has
// now, so one set later must be put on the downloader too, as PackageManager's DownloadSteps does.
void PackageInfo::PrepareDownloader() {
    downloader_ = package_->CreateResourceDownloader(10, 30, 60);
    if (DownloadErrorCallback) downloader_->DownloadErrorCallback = DownloadErrorCallback;
    if (downloader_->TotalDownloadCount() == 0)
        Debug::Log("[" + name_ + "] 没有需要下载的文件");
    else
        Debug::Log("[" + name_ + "] 需要下载的文件总大小：" +
                   std::to_string(downloader_->TotalDownloadBytes() / 1048576) + " MB");
}

// True needs both checks to pass and at least one file to be due. False covers "nothing due" as
// well as "could not check", and the caller cannot tell them apart from the result.
Coroutine PackageInfo::CanUpdateSteps(Self self, Task<bool> result) {
    auto version = self->CheckVersion();
    const bool versionChecked = co_await version;
    if (!versionChecked) {
        result->Resolve(false);
        co_return;
    }
    auto manifest = self->CheckManifest();
    const bool manifestUpdated = co_await manifest;
    if (!manifestUpdated) {
        result->Resolve(false);
        co_return;
    }
    self->PrepareDownloader();
    result->Resolve(self->downloader_ && self->downloader_->TotalDownloadCount() > 0);
}

Coroutine PackageInfo::DownloadSteps(Self self, Task<bool> result) {
    auto& p = *self;
    // A missing downloader counts as nothing to do and resolves true, so a package that CanUpdate
    // turned away does not show up as a failed download.
    if (!p.downloader_ || p.downloader_->TotalDownloadCount() == 0) {
        Debug::Log("[" + p.name_ + "] 没有需要下载的文件");
        result->Resolve(true);
        co_return;
    }
    // A retry begins the same downloader again, so the object whose byte counts and callback the
    // manager uses stays the same across failures.
    for (;;) {
        p.downloader_->BeginDownload();
        co_await p.downloader_;
        if (p.downloader_->status() == OperationStatus::Succeeded) {
            Debug::Log("[" + p.name_ + "] 下载成功");
            result->Resolve(true);
            co_return;
        }
        Debug::LogWarning("[" + p.name_ + "] 下载失败：" + p.downloader_->error());
        co_await engine::WaitSeconds(1.0);
    }
}

// The captured shared pointer keeps the record alive until the steps end. It also means the record
// must already be owned by a shared_ptr: on a plain local object shared_from_this throws
// std::bad_weak_ptr.
Task<bool> PackageInfo::Initialize() {
    return engine::StartTask<bool>(
        nullptr, [self = shared_from_this()](auto r) { return InitializeSteps(self, r); });
}
Task<bool> PackageInfo::CheckVersion() {
    return engine::StartTask<bool>(
        nullptr, [self = shared_from_this()](auto r) { return CheckVersionSteps(self, r); });
}
Task<bool> PackageInfo::CheckManifest() {
    return engine::StartTask<bool>(
        nullptr, [self = shared_from_this()](auto r) { return CheckManifestSteps(self, r); });
}
Task<bool> PackageInfo::CanUpdate() {
    return engine::StartTask<bool>(
        nullptr, [self = shared_from_this()](auto r) { return CanUpdateSteps(self, r); });
}
Task<bool> PackageInfo::Download() {
    return engine::StartTask<bool>(
        nullptr, [self = shared_from_this()](auto r) { return DownloadSteps(self, r); });
}

}  // namespace vorn::launcher
