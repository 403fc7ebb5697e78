// libFuzzer entry for the download listener's messages.
#include <unistd.h>

#include "engine/testing/FuzzCorpus.h"
#include "launcher/fuzz/DownloadMessagesHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once per process; the process id keeps parallel fuzzing runs apart. The folder must
    // not exist, because the harness takes its presence for a write by a report.
    static const auto cacheRoot = std::filesystem::temp_directory_path() /
                                  ("vorn-download-messages-" + std::to_string(::getpid()));
    return vorn::testing::FuzzVerdict(
        "download messages",
        vorn::launcher::fuzz::RunDownloadMessagesHarness({data, size}, cacheRoot));
}
