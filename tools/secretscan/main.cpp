// vorn-secret-scan PATH...: scans the files below the paths (a test run's app folders, its
// console capture) for the secret values the fixtures use; answers 1 when one shows.
#include <cstdio>

#include "engine/testing/FixtureSecrets.h"
#include "tools/secretscan/SecretScanner.h"

int main(int argc, char** argv) {
    std::vector<std::string> secrets(std::begin(vorn::testing::kFixtureSecrets),
                                     std::end(vorn::testing::kFixtureSecrets));
    vorn::tools::SecretScanner scanner(std::move(secrets));
    const auto result = scanner.Scan({argv + 1, argv + argc});
    for (const auto& hit : result.hits) std::printf("%s\n", scanner.Describe(hit).c_str());
    std::printf("secret scan: %zu files, %zu lines with a secret of the fixtures\n", result.files,
                result.hits.size());
    return result.hits.empty() ? 0 : 1;
}
