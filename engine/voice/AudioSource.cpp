/*
 * Produces either a sine tone or a repeated list of samples; a set samples_ pointer picks the
 * list. Level measures what Read returns, so both kinds are rated in the same way.
 */
#include "engine/voice/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn::engine::voice {

AudioSource AudioSource::Tone(double frequencyHz, double amplitude, std::string words) {
    AudioSource s;
    s.frequencyHz_ = frequencyHz;
    s.amplitude_ = std::clamp(amplitude, 0.0, 1.0);
    s.words_ = std::move(words);
    return s;
}

AudioSource AudioSource::Samples(std::vector<int16_t> samples, std::string words) {
    AudioSource s;
    // Set even for an empty list, so that Silence() does not fall through to the tone.
    s.samples_ = std::make_shared<const std::vector<int16_t>>(std::move(samples));
    s.words_ = std::move(words);
    return s;
}

std::vector<int16_t> AudioSource::Read(int64_t first, int64_t count, int sampleRate) const {
    std::vector<int16_t> out(static_cast<size_t>(std::max<int64_t>(count, 0)), 0);
    if (samples_) {
        if (samples_->empty()) return out;
        const auto n = static_cast<int64_t>(samples_->size());
        // The list wraps round: with 3 samples, a read from number 4 starts at index 1.
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = (*samples_)[static_cast<size_t>((first + static_cast<int64_t>(i)) % n)];
        return out;
    }
    const double step = 2.0 * std::numbers::pi * frequencyHz_ / sampleRate;
    for (size_t i = 0; i < out.size(); ++i) {
        // The phase comes from the absolute sample number, so consecutive reads join without a
        // jump.
        const double phase = step * static_cast<double>(first + static_cast<int64_t>(i));
        out[i] = static_cast<int16_t>(std::lround(amplitude_ * 32767.0 * std::sin(phase)));
    }
    return out;
}

int AudioSource::Level(int64_t end, int sampleRate) const {
    const int64_t window = sampleRate / 10;
    // Near the start the window is shorter, and the mean below divides by the samples actually
    // read.
    const int64_t first = std::max<int64_t>(0, end - window);
    const auto samples = Read(first, end - first, sampleRate);
    if (samples.empty()) return 0;
    double sum = 0;
    for (int16_t s : samples) sum += static_cast<double>(s) * s;
    // A tone of amplitude 0.5 has an RMS of about 0.354 of full scale, so its level is 35.
    const double rms = std::sqrt(sum / static_cast<double>(samples.size())) / 32768.0;
    return std::clamp(static_cast<int>(std::lround(rms * 100.0)), 0, 100);
}

}  // namespace vorn::engine::voice
