// vorn-faultproxy: the loopback fault proxy as a program, for trying a client against a peer
// by hand. Faults start from the options and change while it runs through commands on its
// standard input, one a line:
//   latency <ms> | slice <bytes> | rate <bytes per second> | cut <bytes> | cut off
//   cut-end close|reset | half-open on|off | reset | close | stats | quit
// It runs until quit, SIGINT or SIGTERM; the end of its standard input only ends the commands.
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "tools/commandline/CommandLine.h"
#include "tools/faultproxy/FaultProxy.h"

using namespace vorn::faultproxy;
using vorn::tools::CommandLine;

namespace {

// Long enough for any link a person watches, short of what the clocks could not add.
constexpr int64_t kMaxLatencyMs = 3600 * 1000;

bool ToNumber(const std::string& text, uint64_t& value, int64_t max = INT64_MAX) {
    const auto number = CommandLine::WholeNumberOf(text, 0, max);
    if (number) value = static_cast<uint64_t>(*number);
    return number.has_value();
}

// Applies one command; false when it is not one.
bool Apply(FaultProxy& proxy, const std::string& line) {
    std::istringstream in(line);
    std::string what, arg;
    in >> what >> arg;
    FaultSettings s = proxy.Settings();
    uint64_t n = 0;
    if (what == "latency" && ToNumber(arg, n, kMaxLatencyMs))
        s.latency = std::chrono::milliseconds(n);
    else if (what == "slice" && ToNumber(arg, n))
        s.sliceBytes = n;
    else if (what == "rate" && ToNumber(arg, n))
        s.bytesPerSecond = n;
    else if (what == "cut" && arg == "off")
        s.cutAfterBytes.reset();
    else if (what == "cut" && ToNumber(arg, n))
        s.cutAfterBytes = n;
    else if (what == "cut-end" && (arg == "close" || arg == "reset"))
        s.cutEnd = arg == "reset" ? LinkEnd::Reset : LinkEnd::Close;
    else if (what == "half-open" && (arg == "on" || arg == "off"))
        s.halfOpen = arg == "on";
    else if (what == "reset" && arg.empty())
        return proxy.EndLinks(LinkEnd::Reset), true;
    else if (what == "close" && arg.empty())
        return proxy.EndLinks(LinkEnd::Close), true;
    else if (what == "stats" && arg.empty()) {
        const auto st = proxy.Stats();
        std::printf(
            "accepted %llu open %llu to-target %llu to-client %llu cuts %llu resets %llu "
            "target-failed %llu\n",
            (unsigned long long)st.accepted, (unsigned long long)st.open,
            (unsigned long long)st.toTarget, (unsigned long long)st.toClient,
            (unsigned long long)st.cuts, (unsigned long long)st.resets,
            (unsigned long long)st.targetFailed);
        std::fflush(stdout);
        return true;
    } else
        return false;
    proxy.SetSettings(s);
    return true;
}

// Reads the commands until quit, SIGINT or SIGTERM (blocked in every thread, read here from a
// signal descriptor); once standard input has ended the proxy forwards on until a signal.
// False when the signals cannot be watched.
bool RunCommands(FaultProxy& proxy, const sigset_t& signals) {
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
    if (signalFd < 0) {
        std::fprintf(stderr, "vorn-faultproxy: cannot watch for signals: %s\n",
                     std::strerror(errno));
        return false;
    }
    bool inputOpen = true, quit = false;
    std::string pending;
    while (!quit) {
        pollfd watched[2] = {{signalFd, POLLIN, 0}, {inputOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0 && errno != EINTR) break;
        if (watched[0].revents) break;  // SIGINT or SIGTERM
        if (!watched[1].revents) continue;
        char buffer[4096];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) {
            pending.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            inputOpen = false;
            pending += '\n';  // a last line without its newline counts too
        }
        for (size_t end; !quit && (end = pending.find('\n')) != std::string::npos;
             pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            quit = line == "quit";
            if (!quit && !line.empty() && !Apply(proxy, line))
                std::fprintf(stderr, "vorn-faultproxy: unknown command: %s\n", line.c_str());
        }
        if (!inputOpen && !quit) {
            std::printf("commands ended; forwarding until SIGINT or SIGTERM\n");
            std::fflush(stdout);
        }
    }
    close(signalFd);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string target;
    uint64_t port = 0, latencyMs = 0;
    FaultSettings settings;
    bool cutReset = false;
    auto app = vorn::tools::CommandLine::MakeApp(
        "The loopback fault proxy: forwards 127.0.0.1:PORT to the target with the faults given.\n"
        "Commands on standard input, one a line, change them while it runs:\n"
        "  latency <ms> | slice <bytes> | rate <bytes per second> | cut <bytes> | cut off\n"
        "  cut-end close|reset | half-open on|off | reset | close | stats | quit\n"
        "It runs until quit, SIGINT or SIGTERM; once standard input ends, it forwards on\n"
        "until a signal.",
        "vorn-faultproxy");
    app->add_option("--target", target, "where to forward")->type_name("HOST:PORT")->required();
    app->add_option("--port", port, "the port it listens on (default 0: any free one)")
        ->type_name("N")
        ->check(vorn::tools::CommandLine::WholeNumber(0, 65535));
    app->add_option("--latency-ms", latencyMs, "delay of every piece (0 to 3600000)")
        ->type_name("N")
        ->check(CommandLine::WholeNumber(0, kMaxLatencyMs));
    app->add_option("--slice", settings.sliceBytes, "bytes per piece")
        ->type_name("N")
        ->check(CommandLine::WholeNumber(0));
    app->add_option("--bytes-per-second", settings.bytesPerSecond, "rate limit")
        ->type_name("N")
        ->check(CommandLine::WholeNumber(0));
    uint64_t cutAfter = 0;
    auto* cut = app->add_option("--cut-after", cutAfter, "ends a link after so many bytes")
                    ->type_name("N")
                    ->check(CommandLine::WholeNumber(0));
    app->add_flag("--cut-reset", cutReset, "a cut link ends with a reset, not a close");
    app->add_flag("--half-open", settings.halfOpen, "links stop forwarding but stay open");
    app->footer(
        "Exit status: 0 after quit, SIGINT or SIGTERM, 1 when it cannot listen, 2 for a wrong\n"
        "command line.");
    if (auto exit = vorn::tools::CommandLine::ParseMain(*app, argc, argv)) return *exit;
    const auto colon = target.rfind(':');
    uint64_t targetPort = 0;
    if (colon == std::string::npos || colon == 0 ||
        !ToNumber(target.substr(colon + 1), targetPort, 65535)) {
        std::fprintf(stderr, "vorn-faultproxy: --target needs HOST:PORT (see --help)\n");
        return 2;
    }
    const std::string host = target.substr(0, colon);
    settings.latency = std::chrono::milliseconds(latencyMs);
    if (cut->count()) settings.cutAfterBytes = cutAfter;
    if (cutReset) settings.cutEnd = LinkEnd::Reset;
    // Before the proxy's thread starts, so that it inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    FaultProxy proxy(host, static_cast<int>(targetPort), settings);
    auto started = proxy.Start(static_cast<int>(port));
    if (!started.ok()) {
        std::fprintf(stderr, "vorn-faultproxy: %s\n", started.message().c_str());
        return 1;
    }
    std::printf("listening 127.0.0.1:%d, forwarding to %s:%d\n", proxy.Port(), host.c_str(),
                static_cast<int>(targetPort));
    std::fflush(stdout);
    const bool ended = RunCommands(proxy, signals);
    proxy.Stop();
    return ended ? 0 : 1;
}
