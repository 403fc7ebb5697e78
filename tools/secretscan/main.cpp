// vorn-secret-scan: scans the files below the paths (a test run's app folders, its console
// capture) for the secret values the fixtures use; answers 1 when one shows or something could
// not be read (--help).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/testing/FixtureSecrets.h"
#include "tools/commandline/CommandLine.h"
#include "tools/secretscan/SecretScanner.h"

// Builds a scanner from the fixture secrets, runs it over the given paths and prints the findings.
// Hits and the closing summary go to standard output and unread paths to standard error, so a
// captured report still shows the hits when the two streams are kept apart.
int main(int argc, char** argv) {
    std::vector<std::string> paths;
    auto app = vorn::tools::CommandLine::MakeApp(
        "Scans the files below the paths for the secret values the test fixtures use "
        "and names\neach file and line that holds one (not the secret).",
        "vorn-secret-scan");
    app->add_option("paths", paths, "files and folders to scan, at least one")
        ->type_name("PATH")
        ->required()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app->footer(
        "Exit status: 0 when every path was read and no secret shows, 1 when one does or a "
        "path,\na folder or a file below it cannot be read, 2 for a wrong command line.");
    if (auto exit = vorn::tools::CommandLine::ParseMain(*app, argc, argv)) return *exit;
    // Copied into a vector because the scanner keeps and filters a list of its own.
    std::vector<std::string> secrets(std::begin(vorn::testing::kFixtureSecrets),
                                     std::end(vorn::testing::kFixtureSecrets));
    vorn::tools::SecretScanner scanner(std::move(secrets));
    const auto result = scanner.Scan({paths.begin(), paths.end()});
    for (const auto& hit : result.hits) std::printf("%s\n", scanner.Describe(hit).c_str());
    for (const auto& unread : result.unread)
        std::fprintf(stderr, "vorn-secret-scan: cannot read %s\n", unread.c_str());
    // The text about unread paths is a temporary string that lives until printf returns, so its
    // c_str() may be used inside this call but not be kept for later.
    std::printf(
        "secret scan: %s, %s with a secret of the fixtures%s\n",
        vorn::tools::Counted(result.files, "file").c_str(),
        vorn::tools::Counted(result.hits.size(), "line").c_str(),
        result.unread.empty()
            ? ""
            : ("; " + vorn::tools::Counted(result.unread.size(), "path") + " unread").c_str());
    // An unread path fails the run even without a hit, since a secret could be in it: 0 hits and 1
    // unread path answer 1.
    return result.hits.empty() && result.unread.empty() ? 0 : 1;
}
