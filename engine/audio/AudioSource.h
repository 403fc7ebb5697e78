#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Clone.h"
#include "engine/core/Component.h"

namespace vorn::engine {

// Plays a clip on its object. The stand-in keeps the state a player would: the clip, the
// volume (0 to 1), looping, and whether it plays or is paused. Main thread only.
class AudioSource : public Component, public Cloneable {
public:
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A new clip stops the old one.
    void SetClip(std::shared_ptr<AudioClip> clip);
    // Kept within [0, 1] (NaN counts as 0).
    float volume() const { return volume_; }
    void SetVolume(float volume);
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

    // Plays the clip from its start (nothing without a clip).
    void Play();
    // Holds the clip where it is; UnPause or Play goes on.
    void Pause();
    void UnPause();
    void Stop();
    bool playing() const { return playing_; }
    bool isPaused() const { return paused_; }
    // How often Play started the clip.
    int playCount() const { return playCount_; }

    std::shared_ptr<Component> CloneOnto(SceneObject& copy) const override;

protected:
    void Awake() override;

private:
    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    bool loop_ = false;
    bool playOnAwake_ = false;
    bool playing_ = false;
    bool paused_ = false;
    int playCount_ = 0;
};

}  // namespace vorn::engine
