/*
 * Plays one main clip and a list of overlapping one-shots for a scene object through the backend
 * of the AudioSystem. The source finds and registers with that system on first need, then keeps
 * backend voice ids, where 0 means no voice. Each Tick starts a delayed play that is due, drops
 * voices that have ended and sends the rest fresh gain, pitch and position, so changes to the
 * fields are heard while a sound runs. The listener half registers only while enabled. Both hold a
 * plain pointer to the system, which the system clears through Detach when it goes first.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform {

// Copies the authored fields only. Voice ids, the schedule and the system pointer stay at their
// defaults, since two sources sharing a voice id would stop and update each other's sound; the
// copy registers itself when it first calls System().
AudioSource::AudioSource(const AudioSource& o)
    : Behaviour<AudioSource>(o),
      clip(o.clip),
      outputAudioMixerGroup(o.outputAudioMixerGroup),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      mute(o.mute),
      spatialBlend(o.spatialBlend),
      minDistance(o.minDistance),
      maxDistance(o.maxDistance) {}

// After OnDestroy or Detach system_ is null and nothing is left to do; otherwise the system would
// keep a dangling pointer in its list.
AudioSource::~AudioSource() {
    if (system_) {
        StopAll();
        system_->Unregister(this);
    }
}

void AudioSource::Fields(FieldVisitor& v) {
    v("clip", clip);
    v("outputAudioMixerGroup", outputAudioMixerGroup);
    v("volume", volume);
    v("pitch", pitch);
    v("loop", loop);
    v("playOnAwake", playOnAwake);
    v("mute", mute);
    v("spatialBlend", spatialBlend);
    v("minDistance", minDistance);
    v("maxDistance", maxDistance);
}

// Looks the system up lazily and retries on later calls while none exists, so a source made before
// the audio module still connects.
AudioSystem* AudioSource::System() {
    if (!system_) {
        system_ = AudioSystem::Find();
        if (system_) system_->Register(this);
    }
    return system_;
}

void AudioSource::Awake() {
    System();
}

// Runs on every enable, so a playOnAwake source starts again from the beginning each time it is
// switched back on.
void AudioSource::OnEnable() {
    System();
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    StopAll();
}

// Voices are stopped before system_ is cleared, because StopAll needs it to reach the backend.
// Disabling alone leaves the source registered.
void AudioSource::OnDestroy() {
    StopAll();
    if (system_) system_->Unregister(this);
    system_ = nullptr;
}

VoiceParams AudioSource::Params(float scale, bool looping) const {
    VoiceParams p;
    p.gain = OutputGain() * scale;
    p.pitch = pitch;
    p.loop = looping;
    p.positional = spatialBlend > 0 && Owner();
    if (p.positional) p.position = transform().position();
    return p;
}

// Volume is clamped to 0..1 but a group may boost, so the result can exceed 1. Volume 0.5 through
// a single group at -6 dB gives about 0.5 * 0.5 = 0.25.
float AudioSource::Level() const {
    float v = std::clamp(volume, 0.0f, 1.0f);
    return v * outputAudioMixerGroup.Gain();
}

float AudioSource::OutputGain() const {
    if (mute) return 0.0f;
    float g = Level();
    if (spatialBlend > 0 && Owner() && system_) {
        // Inverse-distance fall-off between minDistance and maxDistance, blended with 2D.
        float d = glm::length(transform().position() - system_->ListenerPosition());
        // The floor of 0.01 keeps the division below away from zero, and maxD is raised to at
        // least minD because std::clamp needs ordered bounds.
        float minD = std::max(minDistance, 0.01f);
        float maxD = std::max(maxDistance, minD);
        d = std::clamp(d, minD, maxD);
        float att = minD / d;
        float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
        // With minDistance 1, a distance of 4 and a blend of 0.5, att is 0.25 and the factor is
        // 0.5 + 0.5 * 0.25 = 0.625.
        g *= (1 - blend) + blend * att;
    }
    return g;
}

// Shared by Play and Tick. It starts pendingClip_ rather than clip, so reassigning clip during a
// delay does not change what was scheduled. The schedule is cleared first, or Tick would start the
// clip again every frame.
void AudioSource::StartMain() {
    AudioSystem* sys = System();
    scheduledAt_ = -1;
    paused_ = false;
    if (!sys) return;
    main_.clip = pendingClip_;
    main_.scale = 1;
    main_.id = 0;
    auto& data = main_.clip.Data();
    if (!data) return;  // the missing clip was logged when it was looked up
    main_.id = sys->backend().StartVoice(data, Params(1, loop), 0);
}

// Also cancels a delayed play that has not started yet, since it resets scheduledAt_.
void AudioSource::StopMain() {
    if (main_.id && system_) system_->backend().StopVoice(main_.id);
    main_ = Voice{};
    scheduledAt_ = -1;
    paused_ = false;
}

void AudioSource::Play() {
    StopMain();
    if (!clip) return;
    // The old sound has already been cut off by this point, even when the new one is refused. A
    // source without an owner skips the activity check.
    if (Owner() && !isActiveAndEnabled()) {
        Log::Debug("audio: '" + gameObject().name + "' is inactive; its clip does not play");
        return;
    }
    pendingClip_ = clip;
    StartMain();
}

void AudioSource::PlayDelayed(float delay) {
    // Written as a negation so that NaN, as well as zero and negative delays, plays at once.
    if (!(delay > 0)) {
        Play();
        return;
    }
    StopMain();
    if (!clip) return;
    if (Owner() && !isActiveAndEnabled()) return;
    AudioSystem* sys = System();
    if (!sys) return;
    pendingClip_ = clip;
    // Must use the same clock that is passed to Tick: at time 12.0 a delay of 0.5 starts on the
    // first Tick at 12.5 or later.
    scheduledAt_ = sys->Now() + double(delay);
}

void AudioSource::Stop() {
    StopMain();
}

void AudioSource::Pause() {
    if (!isPlaying() || paused_) return;
    paused_ = true;
    if (main_.id && system_) system_->backend().PauseVoice(main_.id, true);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    if (main_.id && system_) system_->backend().PauseVoice(main_.id, false);
}

void AudioSource::PlayOneShot(const AudioClip& shot, float volumeScale) {
    if (!shot) return;
    if (Owner() && !isActiveAndEnabled()) {
        Log::Debug("audio: '" + gameObject().name + "' is inactive; its one-shot does not play");
        return;
    }
    AudioSystem* sys = System();
    if (!sys) return;
    auto& data = shot.Data();
    if (!data) return;
    float scale = std::max(volumeScale, 0.0f);
    uint32_t id = sys->backend().StartVoice(data, Params(scale, false), 0);
    // The scale is kept with the voice because Tick recomputes the gain every frame and would
    // otherwise lose it.
    if (id) shots_.push_back({id, shot, scale});
}

void AudioSource::StopAll() {
    StopMain();
    if (system_)
        for (auto& s : shots_) system_->backend().StopVoice(s.id);
    shots_.clear();
}

bool AudioSource::isPlaying() const {
    if (scheduledAt_ >= 0) return true;
    if (!main_.id || !system_) return false;
    return system_->backend().VoiceAlive(main_.id);
}

float AudioSource::time() const {
    if (!main_.id || !system_) return 0.0f;
    return system_->backend().VoiceOffset(main_.id);
}

std::vector<std::string> AudioSource::OneShotClips() const {
    std::vector<std::string> out;
    for (auto& s : shots_) out.push_back(s.clip.name());
    return out;
}

// A delayed start comes first, so the new voice is checked and updated in the same call.
void AudioSource::Tick(double now) {
    if (!system_) return;
    AudioBackend& b = system_->backend();
    if (scheduledAt_ >= 0 && now >= scheduledAt_) StartMain();
    if (main_.id) {
        if (!b.VoiceAlive(main_.id)) {
            b.StopVoice(main_.id);
            main_ = Voice{};
        } else {
            b.UpdateVoice(main_.id, Params(1, loop));
        }
    }
    for (auto it = shots_.begin(); it != shots_.end();) {
        if (!b.VoiceAlive(it->id)) {
            b.StopVoice(it->id);
            it = shots_.erase(it);
        } else {
            b.UpdateVoice(it->id, Params(it->scale, false));
            ++it;
        }
    }
}

// Main and one-shot entries share one output gain; each one-shot multiplies it by its own scale,
// as Params does for the backend.
void AudioSource::Report(std::vector<PlayingSound>& out) const {
    if (!system_) return;
    std::string path = Owner() ? gameObject().Path() : std::string();
    float level = OutputGain();
    auto streamed = [](const AudioClip& c) { return c.Data() && c.Data()->streamed; };
    if (main_.id && system_->backend().VoiceAlive(main_.id))
        out.push_back({path, main_.clip.name(), level, time(), false, loop, streamed(main_.clip)});
    for (auto& s : shots_)
        out.push_back({path, s.clip.name(), level * s.scale, system_->backend().VoiceOffset(s.id), true,
                       false, streamed(s.clip)});
}

void AudioListener::OnEnable() {
    system_ = AudioSystem::Find();
    if (system_) system_->Register(this);
}

// Clearing system_ makes a second call, from OnDestroy or the destructor, do nothing.
void AudioListener::OnDisable() {
    if (system_) system_->Unregister(this);
    system_ = nullptr;
}

void AudioListener::OnDestroy() {
    OnDisable();
}

AudioListener::~AudioListener() {
    if (system_) system_->Unregister(this);
}

}  // namespace platform

MINIMART_COMPONENT_NAMED(platform::AudioSource, "AudioSource")
MINIMART_COMPONENT_NAMED(platform::AudioListener, "AudioListener")
