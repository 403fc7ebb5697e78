// The development chat service as a program:
//   chatd --listen 127.0.0.1:PORT --product-id ID --product-key KEY [--log-key KEY]
// Prints the address it serves and runs until it is interrupted.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "tools/chatd/Chatd.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

int Usage() {
    std::cerr << "usage: chatd --listen 127.0.0.1:PORT --product-id ID --product-key KEY"
                 " [--log-key KEY]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    vorn::chatd::ChatdOptions options;
    std::string listen;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--listen")
            listen = value;
        else if (name == "--product-id")
            options.product.id = value;
        else if (name == "--product-key")
            options.product.key = value;
        else if (name == "--log-key")
            options.http.logUploadSignKey = value;
        else
            return Usage();
    }
    if (argc % 2 == 0 || listen.empty()) return Usage();
    const size_t colon = listen.rfind(':');
    if (colon == std::string::npos) return Usage();
    options.http.host = listen.substr(0, colon);
    try {
        options.http.port = std::stoi(listen.substr(colon + 1));
    } catch (...) {
        return Usage();
    }
    if (options.http.host != "127.0.0.1") {
        std::cerr << "chatd: serves on 127.0.0.1 only\n";
        return 2;
    }

    vorn::chatd::Chatd chatd(options);
    auto started = chatd.Start();
    if (!started) {
        std::cerr << started.message() << "\n";
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::cout << "chatd listening on " << chatd.HttpUrl() << " realtime " << chatd.RealtimeAddress()
              << std::endl;
    while (!g_stop) pause();
    chatd.Stop();
    return 0;
}
