// vorn-faultproxy: the loopback fault proxy as a program, for trying a client against a peer
// by hand. Faults start from the options and change while it runs through commands on its
// standard input, one a line:
//   latency <ms> | slice <bytes> | rate <bytes per second> | cut <bytes> | cut off
//   cut-end close|reset | half-open on|off | reset | close | stats | quit
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/commandline/CommandLine.h"
#include "tools/faultproxy/FaultProxy.h"

using namespace vorn::faultproxy;

namespace {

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
    std::string target;
    uint64_t port = 0, latencyMs = 0;
    FaultSettings settings;
    bool cutReset = false;
    auto app = vorn::tools::CommandLine::MakeApp(
        "The loopback fault proxy: forwards 127.0.0.1:PORT to the target with the faults given.\n"
        "Commands on standard input, one a line, change them while it runs:\n"
        "  latency <ms> | slice <bytes> | rate <bytes per second> | cut <bytes> | cut off\n"
        "  cut-end close|reset | half-open on|off | reset | close | stats | quit",
        "vorn-faultproxy");
    app->add_option("--target", target, "where to forward")->type_name("HOST:PORT")->required();
    app->add_option("--port", port, "the port it listens on (default 0: any free one)")
        ->type_name("N")
        ->check(vorn::tools::CommandLine::WholeNumber(0, 65535));
    app->add_option("--latency-ms", latencyMs, "delay of every piece")->type_name("N");
    app->add_option("--slice", settings.sliceBytes, "bytes per piece")->type_name("N");
    app->add_option("--bytes-per-second", settings.bytesPerSecond, "rate limit")->type_name("N");
    uint64_t cutAfter = 0;
    auto* cut =
        app->add_option("--cut-after", cutAfter, "ends a link after so many bytes")->type_name("N");
    app->add_flag("--cut-reset", cutReset, "a cut link ends with a reset, not a close");
    app->add_flag("--half-open", settings.halfOpen, "links stop forwarding but stay open");
    app->footer("Exit status: 0 after quit, 1 when it cannot listen, 2 for a wrong command line.");
    if (auto exit = vorn::tools::CommandLine::ParseMain(*app, argc, argv)) return *exit;
    const auto colon = target.rfind(':');
    uint64_t targetPort = 0;
    if (colon == std::string::npos || colon == 0 ||
        !ToNumber(target.substr(colon + 1), targetPort) || targetPort > 65535) {
        std::fprintf(stderr, "vorn-faultproxy: --target needs HOST:PORT (see --help)\n");
        return 2;
    }
    const std::string host = target.substr(0, colon);
    settings.latency = std::chrono::milliseconds(latencyMs);
    if (cut->count()) settings.cutAfterBytes = cutAfter;
    if (cutReset) settings.cutEnd = LinkEnd::Reset;
    FaultProxy proxy(host, static_cast<int>(targetPort), settings);
    auto started = proxy.Start(static_cast<int>(port));
    if (!started.ok()) {
        std::fprintf(stderr, "vorn-faultproxy: %s\n", started.message().c_str());
        return 1;
    }
    std::printf("listening 127.0.0.1:%d, forwarding to %s:%d\n", proxy.Port(), host.c_str(),
                static_cast<int>(targetPort));
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "quit") break;
        if (!line.empty() && !Apply(proxy, line))
            std::fprintf(stderr, "vorn-faultproxy: unknown command: %s\n", line.c_str());
    }
    return 0;
}
