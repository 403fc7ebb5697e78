// The development chat service as a program; see ChatdCommandLine::Usage (--help).
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "tools/chatd/Chatd.h"
#include "tools/chatd/ChatdCommandLine.h"

namespace {

using vorn::chatd::Chatd;

// One command of standard input; its answer goes to standard output (errors to standard error).
void Apply(Chatd& chatd, const std::string& line) {
    std::istringstream in(line);
    std::string what, server, role, more;
    in >> what >> server >> role >> more;
    const bool known = what == "close" || what == "silence";
    if (!known || role.empty() || !more.empty()) {
        std::fprintf(stderr, "chatd: unknown command: %s\n", line.c_str());
        return;
    }
    const auto user = chatd.state().FindUserByRole(server, role);
    auto* realtime = chatd.realtime();
    if (!user || !realtime) {
        std::printf("chatd: no role %s on %s\n", role.c_str(), server.c_str());
    } else if (what == "close") {
        realtime->Close(user->uid);
        std::printf("chatd: closed the links of %s on %s\n", role.c_str(), server.c_str());
    } else {
        realtime->SetSilent(user->uid, true);
        std::printf("chatd: silenced the links of %s on %s\n", role.c_str(), server.c_str());
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed =
        vorn::chatd::ChatdCommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc),
                                             vorn::tools::CommandLine::ProcessEnvironment);
    if (!parsed) {
        std::fprintf(stderr, "chatd: %s (see --help)\n", parsed.message().c_str());
        return parsed.code();
    }
    if (parsed->help) {
        std::fputs(vorn::chatd::ChatdCommandLine::Usage().c_str(), stdout);
        return 0;
    }
    // The signals are read from a descriptor; the service's threads inherit the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
    // Started in the background of a terminal, reading it fails instead of stopping the program.
    signal(SIGTTIN, SIG_IGN);

    Chatd chatd(parsed->options);
    chatd.social().groups().SetJoinNeedsGroup(parsed->joinNeedsRoom);
    auto started = chatd.Start();
    if (!started) {
        std::fprintf(stderr, "%s\n", started.message().c_str());
        return 1;
    }
    std::printf("chatd listening on %s realtime %s\n", chatd.HttpUrl().c_str(),
                chatd.RealtimeAddress().c_str());
    std::fflush(stdout);

    // Until a signal: commands from standard input while it stays open.
    pollfd waits[2] = {{signalFd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    nfds_t watched = 2;
    std::string pending;
    for (;;) {
        if (poll(waits, watched, -1) < 0) continue;  // interrupted
        if (waits[0].revents) break;
        if (watched < 2 || !waits[1].revents) continue;
        char buffer[4096];
        const ssize_t n =
            (waits[1].revents & POLLIN) ? read(STDIN_FILENO, buffer, sizeof buffer) : 0;
        if (n <= 0) {
            watched = 1;  // input ended (or was never there)
            continue;
        }
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty()) Apply(chatd, line);
        }
    }
    chatd.Stop();
    return 0;
}
