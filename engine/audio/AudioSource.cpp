/*
 * Keeps the playback state of one source in two flags that are never both set: playing, paused, or
 * neither when stopped. The playback calls move between these states without waiting for anything.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"

namespace vorn::engine {

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    VORN_MAIN_THREAD_ONLY("AudioSource::SetClip");
    // Setting the clip already held returns early, so it does not interrupt playback.
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    VORN_MAIN_THREAD_ONLY("AudioSource::SetVolume");
    volume_ = volume >= 0 ? std::min(volume, 1.0f) : 0;  // NaN fails both tests
}

void AudioSource::Play() {
    VORN_MAIN_THREAD_ONLY("AudioSource::Play");
    if (!clip_) return;
    playing_ = true;
    paused_ = false;
    // Counts starts, not resumes: UnPause leaves it alone, while Play during playback adds one.
    ++playCount_;
}

void AudioSource::Pause() {
    VORN_MAIN_THREAD_ONLY("AudioSource::Pause");
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void AudioSource::UnPause() {
    VORN_MAIN_THREAD_ONLY("AudioSource::UnPause");
    if (!paused_) return;
    paused_ = false;
    playing_ = true;
}

void AudioSource::Stop() {
    VORN_MAIN_THREAD_ONLY("AudioSource::Stop");
    playing_ = false;
    paused_ = false;
}

void AudioSource::Awake() {
    if (playOnAwake_) Play();
}

std::shared_ptr<Component> AudioSource::CloneOnto(SceneObject& copy) const {
    // Only the settings are carried over, not the original's playing and paused flags or its play
    // count.
    auto source = copy.Attach<AudioSource>();
    source->clip_ = clip_;
    source->volume_ = volume_;
    source->loop_ = loop_;
    source->playOnAwake_ = playOnAwake_;
    return source;
}

}  // namespace vorn::engine
