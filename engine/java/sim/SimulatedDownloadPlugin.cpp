/*
 * Simulates a download service whose static Java methods start and stop tasks, one per package,
 * and whose results travel back as engine messages. Start stores the data folder, SendTask turns
 * the package's list file into a Task, and Fetch hands each missing file to that task's
 * downloader. The transfer's callback records the outcome, sends a message and, on failure, posts
 * a delayed new Fetch. All state is behind mutex_, and tasks are destroyed only after it is
 * released, because their transfers' callbacks take it. Callbacks and posted work find their task
 * again by package name and generation, so those left from a replaced task do nothing.
 */
#include "engine/java/sim/SimulatedDownloadPlugin.h"

#include <filesystem>
#include <sstream>

#include "engine/assets/CacheFileSystem.h"
#include "engine/assets/ContentNames.h"
#include "engine/assets/FileDigest.h"
#include "engine/core/Engine.h"
#include "engine/io/AtomicFile.h"
#include "engine/java/JavaVM.h"

namespace vorn::engine::java {
namespace fs = std::filesystem;

namespace {

// std::getline yields no last part when the text ends in the separator, so that empty field is
// added by hand: "a|b|" gives "a", "b" and "". SendTask's field count relies on this. An empty
// line gives no parts at all.
std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, sep)) parts.push_back(part);
    if (!line.empty() && line.back() == sep) parts.emplace_back();
    return parts;
}

assets::ManifestBundle AsBundle(const std::string& name, int64_t size, const std::string& hash,
                                const std::string& crc, const std::string& extension) {
    assets::ManifestBundle b;
    b.bundleName = name;
    b.fileSize = size;
    b.fileHash = hash;
    b.fileCrc = crc;
    b.fileExtension = extension;
    return b;
}

}  // namespace

std::shared_ptr<SimulatedDownloadPlugin> SimulatedDownloadPlugin::Install() {
    // Register calls shared_from_this, which needs a shared_ptr to own the object first, so it
    // cannot run from the constructor.
    auto sim = std::shared_ptr<SimulatedDownloadPlugin>(new SimulatedDownloadPlugin());
    sim->Register();
    return sim;
}

// By now weak pointers to this object no longer lock, so a callback that runs while Stop joins the
// transfers returns before touching any member.
SimulatedDownloadPlugin::~SimulatedDownloadPlugin() {
    Shutdown();
}

void SimulatedDownloadPlugin::Register() {
    using T = JavaType;
    const auto S = T::String, O = T::Object;
    auto cls = JavaClass::Create(kClass);
    cls->Constructor({}, nullptr);
    // The class owns the methods, which hold the simulator weakly: a reset of the VM does not
    // keep transfers alive.
    std::weak_ptr<SimulatedDownloadPlugin> weak =
        std::static_pointer_cast<SimulatedDownloadPlugin>(shared_from_this());
    // Adapts a lambda taking the simulator to the signature Define expects. The result is null, as
    // the methods are void. Argument 0 is the object parameter and is not read, so the strings
    // start at index 1.
    auto body = [weak](auto fn) {
        return [weak, fn](const JavaArgs& a) {
            if (auto self = weak.lock()) fn(*self, a);
            return JavaValue{};
        };
    };
    Define(*cls, "startDownloadService", T::Void, {O, S},
           body([](auto& s, const JavaArgs& a) { s.Start(a[1].AsString()); }), true);
    Define(*cls, "stopDownloadService", T::Void, {O},
           body([](auto& s, const JavaArgs&) { s.Stop(); }), true);
    Define(*cls, "sendDownloadTask", T::Void, {O, S},
           body([](auto& s, const JavaArgs& a) { s.SendTask(a[1].AsString()); }), true);
    Define(*cls, "stopDownloadTask", T::Void, {O, S},
           body([](auto& s, const JavaArgs& a) { s.StopTask(a[1].AsString()); }), true);
    Define(*cls, "retryDownload", T::Void, {O, S, S},
           body([](auto& s, const JavaArgs& a) { s.Retry(a[1].AsString(), a[2].AsString()); }),
           true);
    Define(*cls, "requestSyncProgress", T::Void, {O},
           body([](auto& s, const JavaArgs&) { s.SyncProgress(); }), true);
    JavaVM::RegisterClass(cls);
}

void SimulatedDownloadPlugin::SetRetryDelayMs(int ms) {
    MutexLock lock(mutex_);
    retryDelayMs_ = ms;
}

void SimulatedDownloadPlugin::SetAppendFileExtension(bool append) {
    MutexLock lock(mutex_);
    appendExtension_ = append;
}

bool SimulatedDownloadPlugin::running() const {
    MutexLock lock(mutex_);
    return running_;
}

int SimulatedDownloadPlugin::reportedFiles(const std::string& packageName) const {
    MutexLock lock(mutex_);
    auto it = reported_.find(packageName);
    return it == reported_.end() ? 0 : it->second;
}

// Takes no lock and only queues the message, so it may be called with mutex_ held, as SendTask
// does. Without a current engine the message is dropped.
void SimulatedDownloadPlugin::Send(const std::string& method, const std::string& text) {
    // Straight onto the engine's queue, so the listener hears them in the order they were sent
    // (by way of the Java threads, which run tasks due together at once, an error could come
    // after the next attempt's success); never within the call that sends them.
    if (auto* engine = Engine::Current())
        engine->Post([engine, method, text] { engine->SendMessage(kListener, method, text); });
}

void SimulatedDownloadPlugin::Start(const std::string& persistentPath) {
    MutexLock lock(mutex_);
    running_ = true;
    persistentPath_ = persistentPath;
}

// Once the map is swapped out, late callbacks find no task and return without a message or a new
// attempt. SendTask refuses work until Start runs again.
void SimulatedDownloadPlugin::Stop() {
    std::map<std::string, std::unique_ptr<Task>> stopped;
    {
        MutexLock lock(mutex_);
        running_ = false;
        stopped.swap(tasks_);
    }
    stopped.clear();  // joins the transfers, whose callbacks take the lock
}

void SimulatedDownloadPlugin::Shutdown() {
    Stop();
}

// The path is worked out afresh from the current data folder and extension setting, so changing
// either affects files looked up later, including those of a task already running.
std::string SimulatedDownloadPlugin::DataPath(const std::string& packageName,
                                              const Entry& e) const {
    assets::CacheFileSystem cache(
        packageName, {nullptr, appendExtension_,
                      assets::CacheFileSystem::DefaultRoot(persistentPath_, packageName)});
    return cache.GetDataFilePath(AsBundle(e.bundleName, e.size, e.hash, e.crc, e.extension));
}

std::string SimulatedDownloadPlugin::InfoPath(const std::string& packageName,
                                              const Entry& e) const {
    assets::CacheFileSystem cache(
        packageName, {nullptr, appendExtension_,
                      assets::CacheFileSystem::DefaultRoot(persistentPath_, packageName)});
    return cache.GetInfoFilePath(AsBundle(e.bundleName, e.size, e.hash, e.crc, e.extension));
}

// Builds the whole task under one lock, starts its missing files, then puts it in place of any
// earlier task for the package.
void SimulatedDownloadPlugin::SendTask(const std::string& packageName) {
    std::unique_ptr<Task> replaced;
    std::vector<std::string> whole;
    {
        MutexLock lock(mutex_);
        // The package name becomes part of a file path below, so it is checked before that path is
        // built. The bundle field of the message is empty because the error belongs to no single
        // file.
        if (!running_ || !assets::ContentNames::IsSafeName(packageName)) {
            Send("OnDownloadError", packageName +
                                        "||service|the download service is not started "
                                        "or the package name is refused");
            return;
        }
        auto list = AtomicFile::Read(persistentPath_ + "/download_list_" + packageName + ".txt");
        if (!list) {
            Send("OnDownloadError", packageName + "||list|" + list.message());
            return;
        }
        auto task = std::make_unique<Task>();
        task->packageName = packageName;
        // The counter is shared by all packages and only grows, so a new task for the same package
        // can be told from the one it replaces.
        task->generation = ++generations_;
        for (const auto& line : Split(*list, '\n')) {
            if (line.empty()) continue;
            auto f = Split(line, '|');
            // A line has nine fields, the first being "file" and the ninth unused; a line ending
            // in a separator after the hash qualifies. The size must be non-empty and all digits
            // before std::stoll sees it. A refused line costs one error message and the rest of
            // the list goes on.
            if (f.size() != 9 || f[0] != "file" || f[3].empty() ||
                f[3].find_first_not_of("0123456789") != std::string::npos ||
                !assets::ContentNames::IsHexId(f[7])) {
                Send("OnDownloadError", packageName + "||list|refused line");
                continue;
            }
            // The order here follows the declaration of Entry, not the line, which is why the size
            // from field 3 comes after the strings.
            task->entries.push_back(
                {f[1], f[2], f[4], f[5], f[6], f[7], std::stoll(f[3]), false, false});
        }
        task->downloader = std::make_unique<assets::ParallelDownloader>(
            assets::ParallelDownloader::Settings{.maxConcurrent = 4});
        // Callbacks refer to entries by index, so the vector must not be reordered or shortened
        // once the first Fetch has run.
        for (size_t i = 0; i < task->entries.size(); ++i) {
            auto& e = task->entries[i];
            // A file counts as present only if size and hash match and its info file can be read.
            // Data without an info file is fetched again.
            auto digest = assets::FileDigest::OfFile(DataPath(packageName, e));
            if (digest && digest->size == e.size && digest->sha256 == e.hash &&
                AtomicFile::Read(InfoPath(packageName, e))) {
                e.done = true;
                whole.push_back(e.bundleName);
                continue;
            }
            Fetch(*task, i);
        }
        // The lock is held from the first Fetch up to here, so the callback of a very quick
        // transfer waits and then finds its task in the map.
        auto& slot = tasks_[packageName];
        replaced = std::move(slot);
        slot = std::move(task);
        ScheduleProgress(packageName, slot->generation);
    }
    // Destroying the old task waits for its transfers, whose callbacks need mutex_, so this comes
    // after the lock is released.
    replaced.reset();
    for (const auto& name : whole) Send("OnFileDownloaded", packageName + "|" + name);
}

// The active flag set here is what keeps Retry and the delayed attempt from starting a second
// transfer of the same entry.
void SimulatedDownloadPlugin::Fetch(Task& task, size_t index) {
    auto& e = task.entries[index];
    e.active = true;
    const std::string destination = DataPath(task.packageName, e);
    std::error_code ec;
    fs::create_directories(fs::path(destination).parent_path(), ec);
    assets::DownloadRequest request;
    for (const auto* url : {&e.mainUrl, &e.fallbackUrl})
        if (!url->empty()) request.urls.push_back(*url);
    request.destination = destination;
    request.expectedSize = e.size;
    request.expectedSha256 = e.hash;
    // Two addresses give 1 retry and a single one gives 0.
    request.retries = static_cast<int>(request.urls.size()) - 1;  // the fallback once
    std::weak_ptr<SimulatedDownloadPlugin> weak =
        std::static_pointer_cast<SimulatedDownloadPlugin>(shared_from_this());
    // Captures the package, generation and index by value rather than the task, which may be gone
    // by the time the transfer ends.
    request.onFinished = [weak, package = task.packageName, generation = task.generation,
                          index](assets::DownloadOutcome outcome) {
        auto self = weak.lock();
        if (!self) return;
        std::string bundle;
        int delay = 0;
        {
            MutexLock lock(self->mutex_);
            auto it = self->tasks_.find(package);
            // The task was stopped or replaced in the meantime, so the outcome is dropped without
            // a message.
            if (it == self->tasks_.end() || it->second->generation != generation) return;
            auto& entry = it->second->entries[index];
            entry.active = false;
            bundle = entry.bundleName;
            if (outcome.ok) {
                // The info file is written only after the data is in place, and done is set only
                // after both. If the write fails, the outcome turns into an error and the file
                // takes the same retry path as a failed download.
                auto info =
                    AtomicFile::Write(self->InfoPath(package, entry),
                                      assets::CacheFileSystem::InfoText(entry.crc, entry.size));
                if (info) {
                    entry.done = true;
                    ++self->reported_[package];
                } else {
                    outcome.ok = false;
                    outcome.error = info.message();
                }
            }
            delay = self->retryDelayMs_;
        }
        if (outcome.ok) {
            Send("OnFileDownloaded", package + "|" + bundle);
            return;
        }
        Send("OnDownloadError", package + "|" + bundle + "|download|" + outcome.error);
        JavaVM::Threads().Post(
            [weak, package, generation, index] {
                auto self = weak.lock();
                if (!self) return;
                MutexLock lock(self->mutex_);
                auto it = self->tasks_.find(package);
                if (it == self->tasks_.end() || it->second->generation != generation) return;
                auto& entry = it->second->entries[index];
                // Retry may have restarted or even completed the file during the delay; then there
                // is nothing to do.
                if (!entry.done && !entry.active) self->Fetch(*it->second, index);
            },
            delay);
    };
    task.downloader->Add(std::move(request));
}

// Clearing done makes even a finished file download again. A file still in transfer is left to
// finish, and an unknown package or bundle is ignored.
void SimulatedDownloadPlugin::Retry(const std::string& packageName, const std::string& bundleName) {
    MutexLock lock(mutex_);
    auto it = tasks_.find(packageName);
    if (it == tasks_.end()) return;
    auto& entries = it->second->entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].bundleName != bundleName) continue;
        entries[i].done = false;
        if (!entries[i].active) Fetch(*it->second, i);
    }
}

// Ends one package's task while the service keeps running. The task leaves the map under the lock
// and is destroyed outside it, as in Stop.
void SimulatedDownloadPlugin::StopTask(const std::string& packageName) {
    std::unique_ptr<Task> stopped;
    {
        MutexLock lock(mutex_);
        auto it = tasks_.find(packageName);
        if (it == tasks_.end()) return;
        stopped = std::move(it->second);
        tasks_.erase(it);
    }
    stopped.reset();
}

void SimulatedDownloadPlugin::ReportProgress(const std::string& packageName) {
    int64_t done = 0, total = 0;
    {
        MutexLock lock(mutex_);
        auto it = tasks_.find(packageName);
        if (it == tasks_.end()) return;
        for (const auto& e : it->second->entries) {
            total += e.size;
            if (e.done) done += e.size;
        }
        // Adds the bytes of running transfers, capped so that done never exceeds the total. With
        // files of 100 and 50 bytes, the first done and 20 bytes in flight, the message carries
        // 120 and 150.
        done = std::min(total, done + it->second->downloader->bytesInFlight());
    }
    Send("OnDownloadProgress",
         packageName + "|" + std::to_string(done) + "|" + std::to_string(total));
}

// Posts a single report 100 ms ahead, which posts the next one itself. The chain ends when the
// task is gone or replaced, or after one last report once every entry is done. An empty list
// counts as finished, so it gives one report of 0 and 0.
void SimulatedDownloadPlugin::ScheduleProgress(const std::string& packageName,
                                               uint64_t generation) {
    std::weak_ptr<SimulatedDownloadPlugin> weak =
        std::static_pointer_cast<SimulatedDownloadPlugin>(shared_from_this());
    JavaVM::Threads().Post(
        [weak, packageName, generation] {
            auto self = weak.lock();
            if (!self) return;
            bool current = false, finished = true;
            {
                MutexLock lock(self->mutex_);
                auto it = self->tasks_.find(packageName);
                current = it != self->tasks_.end() && it->second->generation == generation;
                if (current)
                    for (const auto& e : it->second->entries) finished = finished && e.done;
            }
            if (!current) return;
            // ReportProgress takes mutex_ itself, so the block above has to release it first.
            self->ReportProgress(packageName);
            if (!finished) self->ScheduleProgress(packageName, generation);
        },
        100);
}

// Names are copied first because ReportProgress locks for itself; a task that disappears in
// between is skipped there.
void SimulatedDownloadPlugin::SyncProgress() {
    std::vector<std::string> packages;
    {
        MutexLock lock(mutex_);
        for (const auto& [name, task] : tasks_) packages.push_back(name);
    }
    for (const auto& name : packages) ReportProgress(name);
}

}  // namespace vorn::engine::java
