#pragma once

// What every fuzz harness shares: a harness is a function from input bytes to the text of
// the first promise that failed (empty when all held). The libFuzzer entry stops the process
// on a failed promise; the corpus tests run the same harness over the committed inputs.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The sanitizers' report stream (where libFuzzer sends its own reports once a long run has
// closed the target's stderr); absent in a build without a sanitizer.
extern "C" __attribute__((weak)) void __sanitizer_report_error_summary(const char* summary);

namespace vorn::testing {

struct CorpusInput {
    std::filesystem::path path;
    std::vector<uint8_t> bytes;
};

// Every file of a corpus folder, in name order (so a failure names the same input each run).
inline std::vector<CorpusInput> ReadCorpus(const std::filesystem::path& dir) {
    std::vector<CorpusInput> inputs;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        inputs.push_back({entry.path(), std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>())});
    }
    std::sort(inputs.begin(), inputs.end(),
              [](const auto& a, const auto& b) { return a.path < b.path; });
    return inputs;
}

// The libFuzzer entry's answer: 0, or a report and an abort for a failed promise.
inline int FuzzVerdict(const char* what, const std::string& fault) {
    if (fault.empty()) return 0;
    const std::string report = std::string(what) + ": " + fault;
    if (__sanitizer_report_error_summary)
        __sanitizer_report_error_summary(report.c_str());  // adds the line end
    else
        std::fprintf(stderr, "%s\n", report.c_str());
    std::abort();
}

}  // namespace vorn::testing
