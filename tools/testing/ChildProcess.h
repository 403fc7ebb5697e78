#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ThreadSafety.h"
#include "engine/testing/WaitUntil.h"

extern char** environ;

namespace vorn::tools::testing {

// A program started afresh (not a copy of the test), its standard output read line by line
// on a thread of its own, its standard error kept in a file, its standard input a pipe that
// WriteLine feeds. The environment is the test's with the given variables set or replaced.
class ChildProcess {
public:
    ChildProcess(std::vector<std::string> args, const std::map<std::string, std::string>& env,
                 const std::string& stderrPath) {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!env.count(entry.substr(0, entry.find('=')))) environment.push_back(entry);
        }
        for (const auto& [name, value] : env) environment.push_back(name + "=" + value);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        int out[2], in[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        if (pipe2(in, O_CLOEXEC) != 0) {
            close(out[0]);
            close(out[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        input_ = in[1];
        close(out[1]);
        reader_ = std::thread([this, fd = out[0]] { Read(fd); });
    }
    ~ChildProcess() {
        if (input_ >= 0) close(input_);
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            Wait(std::chrono::seconds(30));
        }
        if (reader_.joinable()) reader_.join();
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    void Signal(int signal) const { ::kill(pid_, signal); }
    // One line to the program's standard input; false when it cannot take it.
    bool WriteLine(const std::string& line) const {
        // A program that has ended makes the write fail instead of ending the test.
        static const bool pipeSignalIgnored = ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
        (void)pipeSignalIgnored;
        const std::string text = line + "\n";
        return input_ >= 0 &&
               ::write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // Ends the program's standard input, as Ctrl-D at a terminal does.
    void CloseInput() {
        if (input_ >= 0) close(input_);
        input_ = -1;
    }

    // The first line (from the start) that matches, once it has come.
    std::optional<std::string> WaitForLine(
        const std::function<bool(const std::string&)>& match,
        std::chrono::seconds timeout = std::chrono::seconds(60)) {
        vorn::MutexLock lock(mutex_);
        std::optional<std::string> found;
        changed_.WaitFor(mutex_, timeout, [&] {
            mutex_.AssertHeld();
            for (const auto& line : lines_)
                if (match(line)) return found = line, true;
            return closed_;
        });
        return found;
    }
    std::optional<std::string> WaitForPrefix(const std::string& prefix) {
        return WaitForLine([&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    std::vector<std::string> Lines() const {
        vorn::MutexLock lock(mutex_);
        return lines_;
    }
    std::string Output() const {
        std::string all;
        for (const auto& l : Lines()) all += l + "\n";
        return all;
    }

    // The exit status once the program has ended (-1 when it did not end in time or was
    // killed by a signal).
    int Wait(std::chrono::seconds timeout = std::chrono::seconds(90)) {
        if (status_) return *status_;
        int raw = 0;
        const bool ended = vorn::testing::WaitUntil(
            [&] { return ::waitpid(pid_, &raw, WNOHANG) == pid_; },
            std::chrono::duration_cast<std::chrono::milliseconds>(timeout));
        if (!ended) return -1;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        if (reader_.joinable()) reader_.join();
        return *status_;
    }

private:
    void Read(int fd) {
        std::string pending;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            pending.append(buffer, static_cast<size_t>(n));
            vorn::MutexLock lock(mutex_);
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                lines_.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
            changed_.NotifyAll();
        }
        ::close(fd);
        vorn::MutexLock lock(mutex_);
        if (!pending.empty()) lines_.push_back(pending);
        closed_ = true;
        changed_.NotifyAll();
    }

    pid_t pid_ = 0;
    int input_ = -1;
    std::optional<int> status_;
    std::thread reader_;
    // The reader thread adds, the test reads.
    mutable vorn::Mutex mutex_;
    vorn::CondVar changed_;
    std::vector<std::string> lines_ GUARDED_BY(mutex_);
    bool closed_ GUARDED_BY(mutex_) = false;
};

}  // namespace vorn::tools::testing
