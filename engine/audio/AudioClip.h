#pragma once

#include <memory>
#include <string>

namespace vorn::engine {

// A sound a source can play: a name and a length. The stand-in plays no samples.
// Immutable once made; any thread may read it.
class AudioClip {
public:
    static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds) {
        return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), lengthSeconds));
    }
    const std::string& name() const { return name_; }
    float length() const { return length_; }

private:
    AudioClip(std::string name, float length) : name_(std::move(name)), length_(length) {}
    std::string name_;
    float length_;
};

}  // namespace vorn::engine
