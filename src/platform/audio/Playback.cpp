/*
 * Moves a playback through its sound by the system clock and passes the outcome on to its voice,
 * if it has one.
 */
#include "platform/audio/Playback.h"

#include "platform/audio/AudioSystem.h"
#include "platform/audio/Output.h"

#include <cmath>

namespace veldrane::audio {

Playback::Playback(Ref<Sound> sound, Ref<Group> group)
    : _index(AudioSystem::GetInstance().takeIndex()), _sound(std::move(sound)), _group(std::move(group)) {}

double Playback::getAudibility() const {
    const double gain = getOwnGain() * _group->getEffectiveVolume() * AudioSystem::GetInstance().getVolume();
    // Capped at 1; a negative gain counts as silence.
    return isPlaying() && !_muted && gain > 0 ? std::fmin(gain, 1) : 0;
}

void Playback::stop() {
    // A playback stopped before its start can no longer be started.
    _state = State::Finished;
    if (_voice)
        _voice->stopped = true;
}

void Playback::advanceTo(double now) {
    // The time is taken over even while paused, so a pause is not added to the position on
    // resuming.
    const double elapsed = now - std::exchange(_positionTime, now);
    const bool paused = _paused || _group->isEffectivelyPaused();
    if (_voice) {
        _voice->gain = static_cast<float>(getAudibility());
        _voice->looping = _looping;
        _voice->paused = paused;
    }
    if (paused)
        return;

    // Looping keeps the overshoot: 2.5 seconds into a 2-second sound becomes 0.5.
    _position += elapsed;
    // The voice is left to run out, since the device lags behind this clock.
    if (_looping)
        _position = std::fmod(_position, _sound->getDuration());
    else if (_position >= _sound->getDuration())
        _state = State::Finished;
}

} // namespace veldrane::audio
