#pragma once
// A sound emitter on a scene object: one assigned clip (play, stop, play after
// a delay, loop, pause) plus any number of overlapping one-shot clips, all
// played through one mixer group. Scene file type name: "AudioSource".

#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Component.h"

namespace platform {

class AudioSystem;

class AudioSource final : public Behaviour<AudioSource> {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& o);
    ~AudioSource() override;

    // Authored fields.
    AudioClip clip;
    AudioMixerGroup outputAudioMixerGroup;
    float volume = 1;  // 0..1
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    float spatialBlend = 0;   // 0: heard at the listener; above 0: placed at this object
    float minDistance = 1;    // full level up to here (metres)
    float maxDistance = 500;  // no further fall-off beyond here

    // Plays `clip` from its start, cutting off the assigned clip if it was playing.
    void Play();
    // Plays `clip` after `delay` real seconds (the delay is not slowed by the time scale).
    void PlayDelayed(float delay);
    void Stop();
    void Pause();
    void UnPause();
    // Plays a clip over whatever is playing; one-shots overlap and leave `clip` alone.
    void PlayOneShot(const AudioClip& shot, float volumeScale = 1.0f);
    // Stops the assigned clip and every one-shot.
    void StopAll();

    // The assigned clip is playing, paused or waiting out its delay.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Seconds into the assigned clip.
    float time() const;
    size_t OneShotCount() const { return shots_.size(); }
    // Clip names of the one-shots sounding now.
    std::vector<std::string> OneShotClips() const;

    // The level this source plays at: volume x the gains of its group and the groups above it.
    float Level() const;
    // Level with distance to the listener and mute applied: what goes to the output.
    float OutputGain() const;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Called by the audio system once per frame.
    void Tick(double now);
    void Detach() { system_ = nullptr; }
    void Report(std::vector<struct PlayingSound>& out) const;

private:
    struct Voice {
        uint32_t id = 0;
        AudioClip clip;
        float scale = 1;
    };
    AudioSystem* System();
    struct VoiceParams Params(float scale, bool looping) const;
    void StartMain();
    void StopMain();

    AudioSystem* system_ = nullptr;
    bool registered_ = false;
    Voice main_;
    AudioClip pendingClip_;
    double scheduledAt_ = -1;  // real time the delayed play is due; -1: none
    bool paused_ = false;
    std::vector<Voice> shots_;
};

// The ears: the first active listener places what 3D sources sound like.
// Scene file type name: "AudioListener".
class AudioListener final : public Behaviour<AudioListener> {
public:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~AudioListener() override;
    void Detach() { system_ = nullptr; }

private:
    AudioSystem* system_ = nullptr;
};

}  // namespace platform
