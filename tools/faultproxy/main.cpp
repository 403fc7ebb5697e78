// vorn-faultproxy: the loopback fault proxy as a program, for trying a client against a peer
// by hand. Faults start from the options and change while it runs through commands on its
// standard input, one a line:
//   latency <ms> | slice <bytes> | rate <bytes per second> | cut <bytes> | cut off
//   cut-end close|reset | half-open on|off | reset | close | stats | quit
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/faultproxy/FaultProxy.h"

using namespace vorn::faultproxy;

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: vorn-faultproxy --target HOST:PORT [--port N] [--latency-ms N] "
                 "[--slice N] [--bytes-per-second N] [--cut-after N] [--cut-reset] "
                 "[--half-open]\n");
    return 2;
}

bool ToNumber(const std::string& text, uint64_t& value) {
    try {
        size_t used = 0;
        value = std::stoull(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

// Applies one command; false when it is not one.
bool Apply(FaultProxy& proxy, const std::string& line) {
    std::istringstream in(line);
    std::string what, arg;
    in >> what >> arg;
    FaultSettings s = proxy.Settings();
    uint64_t n = 0;
    if (what == "latency" && ToNumber(arg, n))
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

}  // namespace

int main(int argc, char** argv) {
    std::string host;
    int targetPort = 0;
    uint64_t port = 0;
    FaultSettings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        uint64_t n = 0;
        if (arg == "--target" && hasValue) {
            const std::string target = argv[++i];
            const auto colon = target.rfind(':');
            if (colon == std::string::npos || !ToNumber(target.substr(colon + 1), n) || n > 65535)
                return Usage();
            host = target.substr(0, colon);
            targetPort = static_cast<int>(n);
        } else if (arg == "--port" && hasValue && ToNumber(argv[++i], port) && port <= 65535) {
        } else if (arg == "--latency-ms" && hasValue && ToNumber(argv[++i], n)) {
            settings.latency = std::chrono::milliseconds(n);
        } else if (arg == "--slice" && hasValue && ToNumber(argv[++i], n)) {
            settings.sliceBytes = n;
        } else if (arg == "--bytes-per-second" && hasValue && ToNumber(argv[++i], n)) {
            settings.bytesPerSecond = n;
        } else if (arg == "--cut-after" && hasValue && ToNumber(argv[++i], n)) {
            settings.cutAfterBytes = n;
        } else if (arg == "--cut-reset") {
            settings.cutEnd = LinkEnd::Reset;
        } else if (arg == "--half-open") {
            settings.halfOpen = true;
        } else {
            return Usage();
        }
    }
    if (host.empty()) return Usage();
    FaultProxy proxy(host, targetPort, settings);
    auto started = proxy.Start(static_cast<int>(port));
    if (!started.ok()) {
        std::fprintf(stderr, "vorn-faultproxy: %s\n", started.message().c_str());
        return 1;
    }
    std::printf("listening 127.0.0.1:%d, forwarding to %s:%d\n", proxy.Port(), host.c_str(),
                targetPort);
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "quit") break;
        if (!line.empty() && !Apply(proxy, line))
            std::fprintf(stderr, "vorn-faultproxy: unknown command: %s\n", line.c_str());
    }
    return 0;
}
