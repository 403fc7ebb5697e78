/*
 * Serves files over local HTTP and spoils chosen answers on request. Test threads queue faults by
 * path; server workers run Handle, which records the request, takes its faults and then answers
 * with an error, a redirect or the file's bytes. Stalled and slowed answers are sent in pieces by
 * a callback that outlives Handle. mutex_ guards the faults, counts and stop flag that both sides
 * share, and changed_ wakes waiting tests and held transfers alike. Start binds before its thread
 * listens, and Stop must wake held transfers before it joins that thread.
 */
#include "tools/contenthost/ContentHost.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vorn::tools {
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes exactly as they are on disk.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

ContentHost::ContentHost(std::string root) : root_(std::move(root)) {}

// The server thread and its handlers use this object, so they must have ended before the members
// go; destroying a joinable std::thread would also end the process.
ContentHost::~ContentHost() {
    Stop();
}

bool ContentHost::Start(int port) {
    server_ = std::make_unique<httplib::Server>();
    // Enough workers for every transfer a test or benchmark keeps open at once, stalls
    // included.
    server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
    // An idle kept-alive connection would hold a worker, and Stop, for seconds: each
    // connection serves one request and says so ("Connection: close").
    server_->set_keep_alive_max_count(1);
    // The address alone may be reused, so a restart binds at once beside the last run's
    // closing connections; a port that another program listens on stays refused (the
    // library's default also shares the port itself, and the two would split the requests).
    server_->set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
    });
    // Binding happens here and not on the thread, so that a refused port can be reported and port_
    // is known when Start returns. -1 stands for a failed bind.
    int bound = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                          : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        server_.reset();
        return false;
    }
    port_ = bound;
    {
        // A host that was stopped has this still set; left so, stalled and slowed transfers would
        // be cut off after a restart.
        MutexLock lock(mutex_);
        stopping_ = false;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the loop runs would be lost and the loop would never end.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// The order matters: stopping_ is set and announced first, because a worker held in a stall would
// otherwise keep the server from finishing and the join would wait on it. A second call finds no
// server and no thread and does nothing more.
void ContentHost::Stop() {
    {
        MutexLock lock(mutex_);
        stopping_ = true;
    }
    changed_.NotifyAll();
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::string ContentHost::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_.load());
}

void ContentHost::AddFault(const std::string& path, Fault fault) {
    MutexLock lock(mutex_);
    faults_[path].push_back(std::move(fault));
}

void ContentHost::FailTimes(const std::string& path, int times, int status) {
    AddFault(path, Fault{Kind::Fail, times, status, 0, {}});
}
void ContentHost::Stall(const std::string& path, int64_t afterBytes, int times) {
    AddFault(path, Fault{Kind::Stall, times, 0, afterBytes, {}});
}
void ContentHost::Corrupt(const std::string& path, int times) {
    AddFault(path, Fault{Kind::Corrupt, times, 0, 0, {}});
}
void ContentHost::Truncate(const std::string& path, int64_t keepBytes, int times) {
    AddFault(path, Fault{Kind::Truncate, times, 0, keepBytes, {}});
}
// At least 1, because Handle reads a rate of 0 as no slowing at all.
void ContentHost::SlowRate(const std::string& path, int64_t bytesPerSecond, int times) {
    AddFault(path, Fault{Kind::Slow, times, 0, std::max<int64_t>(1, bytesPerSecond), {}});
}
void ContentHost::Redirect(const std::string& path, const std::string& location, int times) {
    AddFault(path, Fault{Kind::Redirect, times, 302, 0, location});
}

// A counter and not a flag: a transfer waits until the count differs from the one its request saw.
// Going from 3 to 4 frees the requests that saw 3, while a later request sees 4 and can stall
// again.
void ContentHost::ReleaseStalls() {
    {
        MutexLock lock(mutex_);
        ++releases_;
    }
    changed_.NotifyAll();
}

// Counts as a release too, so transfers already held go on and send their rest.
void ContentHost::ClearFaults() {
    {
        MutexLock lock(mutex_);
        faults_.clear();
        ++releases_;
    }
    changed_.NotifyAll();
}

int ContentHost::Hits(const std::string& path) const {
    MutexLock lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

std::vector<std::string> ContentHost::Requests() const {
    MutexLock lock(mutex_);
    return requests_;
}

void ContentHost::ClearRequests() {
    MutexLock lock(mutex_);
    requests_.clear();
    hits_.clear();
}

// Handle counts a request before it answers, so true means that the request arrived, not that its
// answer was sent.
bool ContentHost::WaitForHits(const std::string& path, int n, double timeoutSeconds) const {
    MutexLock lock(mutex_);
    return changed_.WaitFor(mutex_, std::chrono::duration<double>(timeoutSeconds), [&] {
        mutex_.AssertHeld();
        auto it = hits_.find(path);
        return it != hits_.end() && it->second >= n;
    });
}

int ContentHost::stalled() const {
    MutexLock lock(mutex_);
    return stalled_;
}

bool ContentHost::WaitForStalled(int n, double timeoutSeconds) const {
    MutexLock lock(mutex_);
    return changed_.WaitFor(mutex_, std::chrono::duration<double>(timeoutSeconds), [&] {
        mutex_.AssertHeld();
        return stalled_ >= n;
    });
}

// Picks at most one fault of each kind, from the path's own list before "*", so a path's fault
// hides a general one of the same kind without using it up. With a 500 once and then a 503 twice,
// the first request gets 500 and the next two 503.
std::vector<ContentHost::Fault> ContentHost::TakeFaults(const std::string& path) {
    // Called with mutex_ held by Handle's lock scope below.
    std::vector<Fault> taken;
    for (const std::string& key : {path, std::string("*")}) {
        auto it = faults_.find(key);
        if (it == faults_.end()) continue;
        auto& list = it->second;
        for (auto f = list.begin(); f != list.end(); ++f) {
            bool kindTaken = std::any_of(taken.begin(), taken.end(),
                                         [&](const Fault& t) { return t.kind == f->kind; });
            if (kindTaken) continue;
            taken.push_back(*f);
            if (f->times > 0) --f->times;
        }
        // Used-up faults reach 0 and go; -1 is never counted down, so it stays.
        std::erase_if(list, [](const Fault& f) { return f.times == 0; });
    }
    return taken;
}

// Turns a request path into a file below the root; an empty result means refused, which Handle
// answers with 404.
std::string ContentHost::Resolve(const std::string& path) const {
    if (path.empty() || path[0] != '/') return {};
    if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return {};
    std::error_code ec;
    const fs::path base = fs::canonical(root_, ec);
    if (ec) return {};
    // The leading slash is dropped because joining an absolute path would replace the base. Links
    // and ".." are resolved before the comparison below, so it judges where the path really ends
    // up.
    const fs::path wanted = fs::weakly_canonical(base / path.substr(1), ec);
    if (ec) return {};
    // The added slash stops a sibling with the same beginning: for the root /srv/a, /srv/ab/x does
    // not match "/srv/a/".
    const std::string baseText = base.string() + "/";
    const std::string wantedText = wanted.string();
    if (wantedText.compare(0, baseText.size(), baseText) != 0) return {};
    if (!fs::is_regular_file(wanted, ec)) return {};
    return wantedText;
}

// Runs on the server's workers, several at once, so shared state is touched under mutex_ while
// files are read and answers built without it.
void ContentHost::Handle(const httplib::Request& request, httplib::Response& response) {
    std::vector<Fault> faults;
    uint64_t releasesAtStart;
    {
        MutexLock lock(mutex_);
        requests_.push_back(request.path);
        ++hits_[request.path];
        ++hits_["*"];
        // Taken under the same lock as the count, so two requests at once cannot both use a
        // fault's last time.
        faults = TakeFaults(request.path);
        releasesAtStart = releases_;
    }
    changed_.NotifyAll();
    auto find = [&](Kind kind) -> const Fault* {
        for (auto& f : faults)
            if (f.kind == kind) return &f;
        return nullptr;
    };
    // Fail and Redirect come before the file lookup, so they work for paths that have no file.
    if (auto* f = find(Kind::Fail)) {
        response.status = f->status;
        response.set_content("fault", "text/plain");
        return;
    }
    if (auto* f = find(Kind::Redirect)) {
        response.set_redirect(f->location, f->status);
        return;
    }
    const std::string file = Resolve(request.path);
    if (file.empty()) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
    }
    // Shared, because the provider below still reads the bytes after Handle has returned.
    auto data = std::make_shared<std::string>(ReadAll(file));
    if (find(Kind::Corrupt)) {
        if (data->empty())
            data->push_back('\x5a');
        else
            (*data)[data->size() / 2] ^= 0x5a;
    }
    // Clamped to the file: keeping 500 bytes of a 100-byte file leaves all 100.
    if (auto* f = find(Kind::Truncate))
        data->resize(static_cast<size_t>(std::clamp<int64_t>(f->amount, 0, data->size())));
    const Fault* stall = find(Kind::Stall);
    const Fault* slow = find(Kind::Slow);
    if (!stall && !slow) {
        response.set_content(*data, "application/octet-stream");
        return;
    }
    // -1 means no stall, since 0 is a real position: hold before the first byte.
    const int64_t stallAt = stall ? stall->amount : -1;
    const int64_t rate = slow ? slow->amount : 0;
    // One flag per answer, shared by the provider's calls and copies, so that a released transfer
    // does not stall again.
    auto held = std::make_shared<bool>(false);
    response.set_content_provider(
        data->size(), "application/octet-stream",
        [this, data, stallAt, rate, held, releasesAtStart](size_t offset, size_t length,
                                                           httplib::DataSink& sink) {
            if (stallAt >= 0 && !*held && static_cast<int64_t>(offset) >= stallAt) {
                *held = true;
                MutexLock lock(mutex_);
                ++stalled_;
                changed_.NotifyAll();
                // Waiting gives up the mutex, so other requests go on. A release made after the
                // request arrived but before this point already counts, and the wait ends at once.
                changed_.Wait(mutex_, [&] {
                    mutex_.AssertHeld();
                    return stopping_ || releases_ != releasesAtStart;
                });
                --stalled_;
                // Returning false makes the server drop the transfer, which lets Stop finish.
                if (stopping_) return false;
            }
            size_t n = std::min<size_t>(length, 64 * 1024);
            // Shortens the piece to end exactly at the stall point. For a stall at 100000 the
            // pieces are 65536 and 34464 bytes, and the next call holds.
            if (stallAt >= 0 && !*held && static_cast<int64_t>(offset) < stallAt)
                n = std::min<size_t>(n, static_cast<size_t>(stallAt) - offset);
            if (rate > 0) {
                // A tenth of the rate goes out after each 100 ms pause: 50000 bytes per second
                // becomes pieces of up to 5000.
                n = std::min<size_t>(n, static_cast<size_t>(std::max<int64_t>(1, rate / 10)));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                MutexLock lock(mutex_);
                if (stopping_) return false;
            }
            return sink.write(data->data() + offset, n);
        });
}

}  // namespace vorn::tools
