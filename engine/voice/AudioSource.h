#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn::engine::voice {

// What the microphone hears: a generated tone or scripted samples (repeated for as long as a
// recording lasts), together with the words it stands for. The words travel in the recorded
// file so that speech-to-text can look them up in its table.
class AudioSource {
public:
    // A sine tone of that frequency; amplitude 0 to 1.
    static AudioSource Tone(double frequencyHz = 440.0, double amplitude = 0.5,
                            std::string words = {});
    // The samples at the recording rate; none plays as silence.
    static AudioSource Samples(std::vector<int16_t> samples, std::string words = {});
    static AudioSource Silence() { return Samples({}); }

    // `count` samples at `sampleRate`, from sample number `first` of the recording on.
    std::vector<int16_t> Read(int64_t first, int64_t count, int sampleRate) const;
    // Loudness 0 to 100 of the 100 ms before sample number `end`.
    int Level(int64_t end, int sampleRate) const;
    const std::string& words() const { return words_; }

private:
    AudioSource() = default;

    double frequencyHz_ = 0;
    double amplitude_ = 0;
    std::shared_ptr<const std::vector<int16_t>> samples_;  // null: the tone
    std::string words_;
};

}  // namespace vorn::engine::voice
