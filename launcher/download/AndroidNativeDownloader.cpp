/*
 * Bridges the launcher to the Java download plug-in through one process-wide record holding the
 * activity and the plug-in instance. Each public call but ResetForTests first runs Initialize,
 * directly or through IsAvailable, so callers need no set-up step; a null instance afterwards
 * turns the call into a no-op. Starting the service and sending a task also make sure a listener
 * object exists before they go out. Installing the downloader factory is what routes package
 * downloads into AndroidNativeResourceDownloaderOperation, whose SaveDownloadList comes back here
 * to send its task.
 */
#include "launcher/download/AndroidNativeDownloader.h"

#include "engine/assets/AssetPackages.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/java/JavaBridge.h"
#include "launcher/download/AndroidNativeListenner.h"
#include "launcher/download/AndroidNativeResourceDownloaderOperation.h"

namespace vorn::launcher {
namespace {

using engine::java::JavaClassRef;
using engine::java::JavaObjectRef;

// Main thread only; set once per run by Initialize.
struct Native {
    // Records that set-up was tried, not that it worked; a non-null pluginInstance is the sign of
    // success.
    bool initialized = false;
    JavaObjectRef activity;
    JavaObjectRef pluginInstance;
};
Native& TheNative() {
    static Native native;
    return native;
}

template <class... A>
void CallPlugin(const std::string& method, A&&... args) {
    auto& n = TheNative();
    if (n.pluginInstance.isNull()) return;
    // Static methods of the plug-in's class, through its instance.
    JavaClassRef(AndroidNativeDownloader::kPluginClass)
        .CallStatic<void>(method, n.activity, std::forward<A>(args)...);
}

// Instance() answers only once the component's Start has run, so a listener made but not started
// is looked up by object name as well; without that, StartDownloadService followed at once by
// SendDownloadTask would create two.
void EnsureListener() {
    if (AndroidNativeListenner::Instance()) return;
    auto* engine = engine::Engine::Current();
    if (!engine) return;
    if (auto* existing = engine->Find(AndroidNativeListenner::TAG);
        existing && existing->Get<AndroidNativeListenner>())
        return;  // made, not yet started
    auto object = engine::SceneObject::Create(AndroidNativeListenner::TAG);
    object->Attach<AndroidNativeListenner>();
    // The object must outlive scene changes, or reports arriving after one would find no receiver.
    engine->SurviveSceneLoads(object.get());
}

void InstallFactory() {
    engine::assets::AssetPackages::SetDownloaderFactory(
        [](const std::string& packageName, std::vector<engine::assets::BundleInfo> list, int max,
           int retry, int timeout) {
            return std::make_shared<AndroidNativeResourceDownloaderOperation>(
                packageName, std::move(list), max, retry, timeout);
        });
}

}  // namespace

void AndroidNativeDownloader::Initialize() {
    VORN_MAIN_THREAD_ONLY("AndroidNativeDownloader::Initialize");
    auto& n = TheNative();
    if (n.initialized) {
        // The asset system may have been reset since (a new run in the same process).
        if (!n.pluginInstance.isNull() && !engine::assets::AssetPackages::downloaderFactory())
            InstallFactory();
        return;
    }
    // Set before the platform check and the Java calls, so a failure is remembered and not tried
    // again on each later call.
    n.initialized = true;
    if (engine::Application::platform() != engine::PlatformKind::Android) return;
    try {
        n.activity = JavaClassRef(engine::java::JavaVM::kPlayerClass)
                         .GetStatic<JavaObjectRef>(engine::java::JavaVM::kCurrentActivity);
        n.pluginInstance = JavaObjectRef::New(kPluginClass);
    } catch (const std::exception& e) {
        // Without the plug-in the built-in downloader stays: an operation nobody would
        // complete is never made.
        engine::Debug::LogError(std::string("Android native downloader unavailable: ") + e.what());
        // The activity may already be stored when New throws; a null instance is what makes
        // IsAvailable false and CallPlugin a no-op.
        n.pluginInstance = JavaObjectRef();
        return;
    }
    // Last step, so the factory goes in only after both Java references were obtained.
    InstallFactory();
}

bool AndroidNativeDownloader::IsAvailable() {
    VORN_MAIN_THREAD_ONLY("AndroidNativeDownloader::IsAvailable");
    Initialize();
    return !TheNative().pluginInstance.isNull();
}

void AndroidNativeDownloader::StartDownloadService() {
    VORN_MAIN_THREAD_ONLY("AndroidNativeDownloader::StartDownloadService");
    if (!IsAvailable()) return;
    EnsureListener();
    CallPlugin("startDownloadService", engine::Application::persistentDataPath());
}

void AndroidNativeDownloader::StopDownloadService() {
    VORN_MAIN_THREAD_ONLY("AndroidNativeDownloader::StopDownloadService");
    if (!IsAvailable()) return;
    // If this call throws, the listener object stays, since its destruction comes after.
    CallPlugin("stopDownloadService");
    auto* engine = engine::Engine::Current();
    if (auto listener = AndroidNativeListenner::Instance(); listener && engine)
        engine->Destroy(listener->sceneObject());
}

void AndroidNativeDownloader::SendDownloadTask(const std::string& packageName) {
    VORN_MAIN_THREAD_ONLY("AndroidNativeDownloader::SendDownloadTask");
    if (!IsAvailable()) return;
    EnsureListener();
    CallPlugin("sendDownloadTask", packageName);
}

void AndroidNativeDownloader::StopDownloadTask(const std::string& packageName) {
    VORN_MAIN_THREAD_ONLY("AndroidNativeDownloader::StopDownloadTask");
    if (!IsAvailable()) return;
    CallPlugin("stopDownloadTask", packageName);
}

void AndroidNativeDownloader::RetryDownload(const std::string& packageName,
                                            const std::string& bundleName) {
    VORN_MAIN_THREAD_ONLY("AndroidNativeDownloader::RetryDownload");
    if (!IsAvailable()) return;
    CallPlugin("retryDownload", packageName, bundleName);
}

void AndroidNativeDownloader::RequestSyncProgress() {
    VORN_MAIN_THREAD_ONLY("AndroidNativeDownloader::RequestSyncProgress");
    if (!IsAvailable()) return;
    CallPlugin("requestSyncProgress");
}

void AndroidNativeDownloader::ResetForTests() {
    VORN_MAIN_THREAD_ONLY("AndroidNativeDownloader::ResetForTests");
    // Assigning a fresh record drops both Java references and clears the flag, so the next call
    // runs the full set-up again.
    TheNative() = Native{};
    engine::assets::AssetPackages::SetDownloaderFactory(nullptr);
}

}  // namespace vorn::launcher
