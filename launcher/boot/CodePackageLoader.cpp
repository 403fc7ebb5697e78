#include "launcher/boot/CodePackageLoader.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/AssetPackages.h"
#include "engine/codeload/CodeLoader.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/Result.h"

namespace vorn::launcher {

using engine::Debug;
using engine::assets::AssetPackages;
using engine::assets::ResourcePackage;
using engine::codeload::CodeLoader;

namespace {

constexpr const char* kDllFolder = "Assets/Pack/Dlls/";
constexpr const char* kDepListPath = "Assets/Pack/Dlls/dep.txt";
constexpr const char* kLoginCodePath = "Assets/Login/Bytes/Login.Runtime.dll.bytes";

enum class CodeFileKind { CodePackage, MetadataSupplement };

// Cut at every line feed, nothing trimmed: a final line feed leaves an empty last entry.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> entries;
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        entries.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return entries;
        start = end + 1;
    }
}

// Hands the file to the code loader once it is read and its manifest entry found. A refused
// supplement logs its own line (its code is the answer); anything else that fails is the
// failure answered.
Result<void> LoadVerified(const ResourcePackage& package, const engine::assets::AssetHandle& file,
                          const std::string& path, CodeFileKind kind, const std::string& entry) {
    if (!file.IsValid()) return Result<void>::Fail(-1, file.error());
    const auto& manifest = package.activeManifest();
    const auto* bundle = manifest ? manifest->FindByAsset(path) : nullptr;
    if (!bundle) return Result<void>::Fail(-1, path + " is not in the manifest");
    if (kind == CodeFileKind::CodePackage) {
        auto loaded = CodeLoader::LoadCodePackage(file.GetRawFileData(), *bundle);
        if (!loaded) return std::move(loaded).error();
        Debug::Log("Load " + (*loaded)->FullName() + " succeed!");
        return Ok();
    }
    const auto code = CodeLoader::SupplementMetadata(file.GetRawFileData(), *bundle,
                                                     engine::codeload::MetadataMode::SuperSet);
    if (code != engine::codeload::MetadataErrorCode::Ok)
        Debug::LogError("Load " + entry + " failed! " +
                        engine::codeload::MetadataErrorCodeName(code));
    else
        Debug::Log("Load " + entry + " succeed!");
    return Ok();
}

// One file of the package, loaded and released. A failure, answered or thrown (a package's
// entry is the game's code and may throw anything), is logged as an exception.
void LoadCodeFile(ResourcePackage& package, const std::string& path, CodeFileKind kind,
                  const std::string& entry) {
    auto file = package.LoadRawFileSync(path);
    try {
        if (auto loaded = LoadVerified(package, *file, path, kind, entry); !loaded)
            Debug::LogException(std::runtime_error(loaded.message()));
    } catch (...) {
        Debug::LogException(std::current_exception());
    }
    file->Release();
}

}  // namespace

engine::Coroutine CodePackageLoader::LoadCodeList() {
    VORN_MAIN_THREAD_ONLY("CodePackageLoader::LoadCodeList");
    auto dlls = AssetPackages::GetPackage(kCodePackageName);
    auto list = dlls->LoadAssetSync(kDepListPath);
    if (!list->IsValid()) throw std::runtime_error("the code list is missing: " + list->error());
    for (const auto& entry : SplitList(list->GetRawFileText())) {
        const bool isCode = !entry.empty() && entry[0] == '*';
        const std::string name = isCode ? entry.substr(1) : entry;
        LoadCodeFile(*dlls, kDllFolder + name + ".bytes",
                     isCode ? CodeFileKind::CodePackage : CodeFileKind::MetadataSupplement, entry);
    }
    list->Release();

    std::string unloadFailure;
    try {
        auto unload = dlls->UnloadAllAssetsAsync();
        co_await unload;
        AssetPackages::RemovePackage(kCodePackageName);
    } catch (const std::exception& e) {
        unloadFailure = e.what();
    }
    if (!unloadFailure.empty()) Debug::LogError("卸载 dlls 包资源时发生错误: " + unloadFailure);
}

void CodePackageLoader::LoadLoginCode(ResourcePackage& login) {
    VORN_MAIN_THREAD_ONLY("CodePackageLoader::LoadLoginCode");
    LoadCodeFile(login, kLoginCodePath, CodeFileKind::CodePackage, kLoginCodePath);
}

}  // namespace vorn::launcher
