// vorn_contenthost --root DIR [--port N]: serves the folder on 127.0.0.1 until interrupted and
// prints its address, for the demo and for trying the launcher by hand.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/contenthost/ContentHost.h"

int main(int argc, char** argv) {
    std::string root;
    int port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        if (key == "--root")
            root = argv[i + 1];
        else if (key == "--port")
            port = std::atoi(argv[i + 1]);
    }
    if (root.empty()) {
        std::fprintf(stderr, "usage: %s --root DIR [--port N]\n", argv[0]);
        return 2;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the server's threads inherit the mask

    vorn::tools::ContentHost host(root);
    if (!host.Start(port)) {
        std::fprintf(stderr, "content host: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("content host listening on %s serving %s\n", host.baseUrl().c_str(), root.c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&signals, &signal);
    host.Stop();
    return 0;
}
