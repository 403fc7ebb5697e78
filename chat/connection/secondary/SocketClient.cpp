/*
 * Runs one TCP connection on a dedicated thread that takes commands from a queue and does timed
 * work between them. Calls that need the socket go through Run, which queues a Job and wakes Loop,
 * or executes it in place when already on that thread; Execute then leads to DoConnect,
 * DoReconnect or DoDisconnect. A successful connect turns on polling_, after which Tick hands the
 * socket to the derived class. The queue, stop flag and callbacks are guarded by mutex_, which is
 * released before hooks and callbacks run, while state_ and connected_ are atomics that other
 * threads can read.
 */
#include "chat/connection/secondary/SocketClient.h"

#include <asio/connect.hpp>
#include <asio/ip/address_v4.hpp>

#include "chat/connection/socket/IVImMsg.h"
#include "chat/foundation/logging/LogHelper.h"

namespace vorn::chat {

namespace {
const char* StateName(SocketState s) {
    switch (s) {
        case SocketState::Idle:
            return "Idle";
        case SocketState::Connecting:
            return "Connecting";
        case SocketState::Connected:
            return "Connected";
        case SocketState::DisConnecting:
            return "DisConnecting";
        case SocketState::DisConnected:
            return "DisConnected";
    }
    return "?";
}
}  // namespace

std::atomic<bool> SocketClient::s_debug{false};
std::atomic<bool> SocketClient::s_inReceive{false};

// One queued command. The queue and the waiting caller share ownership, because a caller released
// by stopping_ can leave while the loop still holds the job.
struct SocketClient::Job {
    Command command;
    int32_t argument = 0;
    int32_t result = 0;
    bool done = false;  // guarded by the client's mutex_
};

SocketClient::SocketClient(std::string ip, int32_t port, SocketClientSettings settings)
    : ip_(std::move(ip)),
      port_(port),
      connectInfo_("Tcp://" + ip_ + ":" + std::to_string(port_)),
      settings_(settings) {
    // Starts only after the other members are initialised. No hook can run yet: polling_ is false
    // and no reconnect is due until a command has been executed.
    thread_ = std::thread([this] {
        threadId_.store(std::this_thread::get_id());
        Loop();
    });
}

SocketClient::~SocketClient() {
    Dispose();
    // Destroyed from one of its own hooks: the thread cannot join itself.
    if (thread_.joinable()) thread_.detach();
}

// Can be called repeatedly and from several threads. joinMutex_ lets one caller join, and a later
// one finds the thread no longer joinable.
void SocketClient::Dispose() {
    disposed_.store(true);
    {
        MutexLock lock(mutex_);
        // Set under the mutex, so a thread between testing its wait condition and going to sleep
        // cannot miss the change.
        stopping_ = true;
    }
    wake_.NotifyAll();
    if (std::this_thread::get_id() == threadId_.load()) return;  // the loop ends after the hook
    MutexLock join(joinMutex_);
    if (thread_.joinable()) thread_.join();
}

int32_t SocketClient::Run(Command command, int32_t argument, bool wait) {
    if (disposed_.load()) return 0;
    // Waiting here would block the client's thread on a job that only it can execute, so the
    // command runs in place.
    if (std::this_thread::get_id() == threadId_.load()) {
        int32_t result = 0;
        Execute(command, argument, result);
        return result;
    }
    auto job = std::make_shared<Job>();
    job->command = command;
    job->argument = argument;
    MutexLock lock(mutex_);
    jobs_.push_back(job);
    wake_.NotifyAll();
    if (!wait) return 0;
    // stopping_ also ends the wait, since the loop may quit without executing this job; the result
    // is then still 0.
    wake_.Wait(mutex_, [&] {
        mutex_.AssertHeld();
        return job->done || stopping_;
    });
    return job->result;
}

// Sleeps until a job, a stop request, the next tick or a due reconnect, whichever comes first. A
// stop wins over queued jobs, and jobs win over timed work.
void SocketClient::Loop() {
    using Clock = std::chrono::steady_clock;
    auto nextTick = Clock::now() + settings_.pollPeriod;
    while (true) {
        std::shared_ptr<Job> job;
        {
            MutexLock lock(mutex_);
            auto until = nextTick;
            if (reconnectDue_ && *reconnectDue_ < until) until = *reconnectDue_;
            wake_.WaitUntil(mutex_, until, [&] {
                mutex_.AssertHeld();
                return stopping_ || !jobs_.empty();
            });
            if (stopping_) break;
            if (!jobs_.empty()) {
                job = jobs_.front();
                jobs_.pop_front();
            }
        }
        if (job) {
            int32_t result = 0;
            Execute(job->command, job->argument, result);
            {
                // The result and done change under one lock, so a caller that sees done also sees
                // the result.
                MutexLock lock(mutex_);
                job->result = result;
                job->done = true;
            }
            // Callers and the loop sleep on the same condition variable, so all are woken and each
            // tests its own condition.
            wake_.NotifyAll();
            continue;
        }
        const auto now = Clock::now();
        if (reconnectDue_ && *reconnectDue_ <= now) {
            // Cleared before the attempt, because a refused connect inside DoReconnect sets a new
            // time.
            reconnectDue_.reset();
            // If the flag is already set, a Reconnect call has its own job pending, and this timed
            // attempt gives way to it.
            if (!isReconnect_.exchange(true)) DoReconnect();
        }
        if (now >= nextTick) {
            // Counted from now, so missed ticks are not made up. With a 100 ms period, a tick
            // begun at 100 ms that runs until 350 ms is followed by one at once and the next at
            // about 450 ms.
            nextTick = now + settings_.pollPeriod;
            if (polling_) Tick();
        }
    }
    CloseSocket(false);
    MutexLock lock(mutex_);
    // Releases callers whose commands were never executed; their results stay 0.
    for (auto& j : jobs_) j->done = true;
    jobs_.clear();
    wake_.NotifyAll();
}

// Runs on the client's thread without mutex_ held, so the hooks it leads to can call the setters
// or issue further commands. The result stays 0 for commands that produce none, for a missing
// socket and for a failed option read.
void SocketClient::Execute(Command command, int32_t argument, int32_t& result) {
    switch (command) {
        case Command::Connect:
            SetState(SocketState::Connecting);
            DoConnect();
            break;
        case Command::Reconnect:
            DoReconnect();
            break;
        case Command::Disconnect:
            DoDisconnect();
            break;
        case Command::GetBufferSize:
            if (socket_) {
                asio::socket_base::send_buffer_size option;
                std::error_code ec;
                socket_->get_option(option, ec);
                result = ec ? 0 : option.value();
            }
            break;
        case Command::SetBufferSize:
            if (socket_) {
                std::error_code ec;
                socket_->set_option(asio::socket_base::send_buffer_size(argument), ec);
            }
            break;
        case Command::Stop:
            break;
    }
}

void SocketClient::SendConnect() {
    // Set before the job is queued, so an IsConnected call made meanwhile keeps Connecting instead
    // of changing it to DisConnected.
    SetState(SocketState::Connecting);
    Run(Command::Connect);
}

void SocketClient::Reconnect() {
    // Test and set in one step: a second call while one is under way does nothing.
    if (isReconnect_.exchange(true)) return;
    // The flag stays set while the job is queued and is cleared by DoConnect when the attempt
    // ends.
    Run(Command::Reconnect, 0, /*wait=*/false);
}

void SocketClient::Disconnect() {
    Run(Command::Disconnect);
}

void SocketClient::CanSendData() {
    OnSocketConnectHandler.Raise("connect: " + connectInfo_);
}

// Answers from the flag that DoConnect sets and CloseSocket clears; it sends nothing to test the
// link.
bool SocketClient::IsConnected() {
    const bool connected = connected_.load();
    UpdateState(connected);
    return connected;
}

int32_t SocketClient::SendBufferSize() {
    return Run(Command::GetBufferSize);
}

void SocketClient::SendBufferSize(int32_t bytes) {
    Run(Command::SetBufferSize, bytes);
}

void SocketClient::UpdateState(bool connected) {
    if (connected) {
        SetState(SocketState::Connected);
        return;
    }
    auto s = state_.load();
    // A failed exchange reloads s, so if another thread sets Connecting in between, the loop ends
    // and keeps it.
    while (s != SocketState::Connecting &&
           !state_.compare_exchange_weak(s, SocketState::DisConnected)) {
    }
}

void SocketClient::ClearReconnect() {
    isReconnect_.store(false);
}

// Makes one connect attempt and blocks the client's thread for at most connectWait plus the time
// its callbacks take. Each way out clears the reconnect flag, since a flag left set would make
// later Reconnect calls do nothing.
void SocketClient::DoConnect() {
    if (socket_ && connected_.load()) {
        SetState(SocketState::Connected);
        ClearReconnect();
        LogError("fail connect", {}, std::string("now ") + StateName(state_.load()));
        return;
    }
    UpdateState(false);
    std::error_code ec;
    const auto address = asio::ip::make_address_v4(ip_, ec);
    if (ec) {
        // Only IP literals connect; trying again later cannot help, so no reconnect follows,
        // and no connect is under way any more.
        SetState(SocketState::DisConnected);
        ClearReconnect();
        LogError("fail connect", {}, "not an IP address: " + ip_);
        return;
    }
    CloseSocket(false);
    socket_.emplace(io_);
    Log("do");
    // Stays empty until the connect handler runs, which tells a timeout from a refusal. The
    // handler refers to this local, so a timed-out attempt must close the socket and drain the
    // handler before returning.
    std::optional<std::error_code> outcome;
    socket_->async_connect({address, static_cast<uint16_t>(port_)},
                           [&outcome](std::error_code e) { outcome = e; });
    // An io_context that has run out of work counts as stopped, and run_for would return at once
    // without this.
    io_.restart();
    io_.run_for(settings_.connectWait);
    if (!outcome) {
        LogError("连接超时->" + connectInfo_);
        // Only a refused connect schedules another attempt; after a timeout the callbacks are told
        // and the next try is left to the caller.
        ClearReconnect();
        std::function<void(std::string)> timeout;
        {
            MutexLock lock(mutex_);
            timeout = connectTimeOutAction_;
        }
        Call(timeout);
        try {
            OnSocketError.Raise("connect timeout at " + connectInfo_, VImThreadId());
        } catch (const std::exception& e) {
            LogError("socket error handler failed", {}, e.what());
        }
        CloseSocket(false);
        SetState(SocketState::DisConnected);
        return;
    }
    if (!*outcome) {
        connected_.store(true);
        SetState(SocketState::Connected);
        polling_ = true;
        Log("connect success, AsyncState " + connectInfo_);
        Call(ConnectedAction(), true);
        // Cleared before the hook, so a Reconnect call made inside it is not turned away by the
        // attempt that has just succeeded.
        ClearReconnect();
        try {
            OnConnectSuccessBiz();
        } catch (const std::exception& e) {
            LogError("connect success hook failed", {}, e.what());
        }
        return;
    }
    SetState(SocketState::DisConnected);
    CloseSocket(false);
    Log("connect not connected AsyncState " + connectInfo_);
    ClearReconnect();
    // Tried again after a wait, not at once.
    reconnectDue_ = std::chrono::steady_clock::now() + settings_.reconnectDelay;
}

// Tells the callback first, while the old socket is still open, then replaces the connection.
void SocketClient::DoReconnect() {
    std::function<void(std::string)> told;
    {
        MutexLock lock(mutex_);
        told = reconnectToServer_;
    }
    Call(told);
    Log("Reconnect");
    // DoConnect returns early when connected_ is set, so without this close the old connection
    // would simply stay.
    if (socket_ && connected_.load()) CloseSocket(true);
    SetState(SocketState::Connecting);
    DoConnect();
    Log("Reconnect");
}

void SocketClient::DoDisconnect() {
    // Polling and any pending retry are cancelled first, so the loop does not reopen the
    // connection or report its loss on later ticks.
    polling_ = false;
    reconnectDue_.reset();
    if (socket_ && connected_.load()) {
        std::error_code ec;
        // Ends the sending side before closing, so the peer sees an orderly end of the stream.
        socket_->shutdown(asio::ip::tcp::socket::shutdown_send, ec);
        CloseSocket(false);
        Log("Disconnect");
        return;
    }
    UpdateState(false);
    Log(std::string("not do at: status ") + StateName(state_.load()));
}

void SocketClient::Tick() {
    // The flag is shared by all clients, so a tick that finds it set is dropped, not queued, and
    // the client tries again one period later.
    if (s_inReceive.exchange(true)) return;  // a tick of some client is still running
    try {
        if (socket_ && connected_.load()) {
            SetState(SocketState::Connected);
            OnReceiveBiz(*socket_);
        } else {
            UpdateState(false);
            // Repeated on each tick while polling stays on without a connection, for example after
            // a refused reconnect, so the action must accept repeated false reports.
            Call(ConnectedAction(), false);
        }
    } catch (const std::exception& e) {
        Log(std::string("poll failed: ") + e.what());
    }
    s_inReceive.store(false);
}

// Errors go to ec and are ignored, because a socket that is already broken must still be released.
void SocketClient::CloseSocket(bool shutdownBoth) {
    if (!socket_) return;
    std::error_code ec;
    if (shutdownBoth) socket_->shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket_->close(ec);
    // Let the cancelled connect's handler finish before the socket goes.
    io_.restart();
    io_.poll();
    socket_.reset();
    connected_.store(false);
}

void SocketClient::SetConnectedAction(std::function<void(bool, std::string)> action) {
    MutexLock lock(mutex_);
    connectedAction_ = std::move(action);
}
void SocketClient::SetConnectTimeOutAction(std::function<void(std::string)> action) {
    MutexLock lock(mutex_);
    connectTimeOutAction_ = std::move(action);
}
void SocketClient::SetConnectFailAction(std::function<void(std::string)> action) {
    MutexLock lock(mutex_);
    connectFailAction_ = std::move(action);
}
void SocketClient::SetReconnectToServer(std::function<void(std::string)> action) {
    MutexLock lock(mutex_);
    reconnectToServer_ = std::move(action);
}

// Returns a copy, so the action runs without mutex_ and can itself call a setter without a
// deadlock.
std::function<void(bool, std::string)> SocketClient::ConnectedAction() const {
    MutexLock lock(mutex_);
    return connectedAction_;
}

void SocketClient::Call(const std::function<void(bool, std::string)>& f, bool connected) {
    if (!f) return;
    // An exception leaving the client's thread would end the process, so it is logged here and the
    // loop goes on.
    try {
        f(connected, connectInfo_);
    } catch (const std::exception& e) {
        LogError("connected action failed", {}, e.what());
    }
}

void SocketClient::Call(const std::function<void(std::string)>& f) {
    if (!f) return;
    try {
        f(connectInfo_);
    } catch (const std::exception& e) {
        LogError("callback failed", {}, e.what());
    }
}

// Writes nothing unless the debug switch is on, whereas LogError ignores that switch. The unnamed
// key parameter has no effect.
void SocketClient::Log(const std::string& msg, const std::string&) {
    if (!s_debug.load()) return;
    LogHelper::Log([&] {
        return std::string("[ SocketState ") + StateName(state_.load()) +
               " IsConnected: " + (connected_.load() ? "True" : "False") +
               " connect: " + connectInfo_ + " ] => " + msg;
    });
}

void SocketClient::LogError(const std::string& errMsg, const std::string&,
                            const std::optional<std::string>& ex) {
    LogHelper::LogError([&] {
        std::string text = std::string("[ IsConnected: ") + (connected_.load() ? "True" : "False") +
                           " SocketState " + StateName(state_.load()) +
                           " connect: " + connectInfo_ + " ] => " + errMsg;
        if (ex) text += " err: " + *ex;
        return text;
    });
}

}  // namespace vorn::chat
