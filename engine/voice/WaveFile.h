#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace vorn::engine::voice {

// A recorded voice file: 16-bit mono PCM in a RIFF "WAVE" file, with the words it stands for in
// a chunk of its own ("vwrd"), which other players skip.
struct WaveFile {
    static constexpr int kDefaultSampleRate = 16000;
    // Larger files are refused as damaged: a minute of speech takes about 2 MB.
    static constexpr int64_t kMaxFileBytes = 64LL << 20;

    int sampleRate = kDefaultSampleRate;
    std::vector<int16_t> samples;
    std::string words;

    int64_t DurationMs() const {
        return sampleRate > 0 ? static_cast<int64_t>(samples.size()) * 1000 / sampleRate : 0;
    }

    // Written to a temporary name beside the target, then renamed over it.
    Result<void> Write(const std::string& path) const;
    // Refuses a file that is missing, too large, or not 16-bit mono PCM with sound chunk sizes.
    static Result<WaveFile> Read(const std::string& path);
    static Result<WaveFile> Parse(const std::string& bytes);
};

}  // namespace vorn::engine::voice
