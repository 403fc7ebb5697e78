// vorn-contenthost: serves a folder on 127.0.0.1 until interrupted and prints its address, for
// the demo and for trying the launcher by hand (--help).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/commandline/CommandLine.h"
#include "tools/contenthost/ContentHost.h"

// Turns the command line into a folder and a port, starts the server on them and parks the main
// thread until a stop signal comes. Both signals are blocked before Start, so SIGINT or SIGTERM
// stays pending for sigwait to collect instead of ending the process before Stop. A failed Start
// returns 1 without printing an address.
int main(int argc, char** argv) {
    std::string root;
    int port = 0;
    auto app = vorn::tools::CommandLine::MakeApp(
        "Serves the folder's files on 127.0.0.1 until SIGINT or SIGTERM, as the content "
        "host of\nthe launcher's packages and configuration.",
        "vorn-contenthost");
    app->add_option("--root", root, "the folder to serve")
        ->type_name("DIR")
        ->required()
        ->check(vorn::tools::CommandLine::NotEmpty())
        ->check(CLI::Validator(
            [](const std::string& folder) {
                // The error_code overload returns false on a failed lookup instead of throwing, so
                // such a path gets the same message as a missing one. An empty string tells CLI11
                // that the value passed.
                std::error_code ec;
                return std::filesystem::is_directory(folder, ec)
                           ? std::string()
                           : "needs a folder that exists, not " + folder;
            },
            "", "ExistingFolder"));
    app->add_option("--port", port, "the port (default 0: any free one)")
        ->type_name("N")
        ->check(vorn::tools::CommandLine::WholeNumber(0, 65535));
    app->footer(
        "Exit status: 0 after SIGINT or SIGTERM, 1 when it cannot listen (another program\n"
        "holds the port), 2 for a wrong command line (a --root that is not a folder too).");
    if (auto exit = vorn::tools::CommandLine::ParseMain(*app, argc, argv)) return *exit;
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the server's threads inherit the mask

    vorn::tools::ContentHost host(root);
    if (!host.Start(port)) {
        std::fprintf(stderr, "vorn-contenthost: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("content host listening on %s serving %s\n", host.baseUrl().c_str(), root.c_str());
    // Stdout to a pipe is fully buffered: without the flush, a parent waiting for the address
    // would see nothing while sigwait blocks.
    std::fflush(stdout);
    int signal = 0;
    sigwait(&signals, &signal);
    host.Stop();
    return 0;
}
