#pragma once

#include "platform/audio/Group.h"
#include "platform/audio/Sound.h"

namespace veldrane::audio {

struct Voice;

/// Something that sounds: a channel or an event instance. It plays to its end whether or not anyone holds it, and is
/// harmless to call afterwards.
class Playback : public Object {
public:
    /// No two playbacks of one run have the same.
    int getIndex() const { return _index; }
    const Ref<Sound>& getSound() const { return _sound; }
    const Ref<Group>& getGroup() const { return _group; }
    void setGroup(Group& group) { _group = &group; }

    double getVolume() const { return _volume; }
    void setVolume(double volume) { _volume = volume; }
    bool isMuted() const { return _muted; }
    void setMuted(bool muted) { _muted = muted; }
    bool isPaused() const { return _paused; }
    void setPaused(bool paused) { _paused = paused; }
    void setLooping(bool looping) { _looping = looping; }

    /// True from its start to its end, also while paused or muted.
    bool isPlaying() const { return _state == State::Playing; }
    /// Seconds into the sound.
    double getPosition() const { return _position; }
    /// The volume at which it reaches the speakers.
    double getAudibility() const;
    /// Fades it out over a few milliseconds. Its finish is announced at the end of the frame.
    void stop();

protected:
    Playback(Ref<Sound> sound, Ref<Group> group);

    virtual double getOwnGain() const { return _volume; }

private:
    friend class AudioSystem;

    enum class State { Prepared, Playing, Finished };

    void advanceTo(double now);

    int _index;
    Ref<Sound> _sound;
    Ref<Group> _group;
    State _state = State::Prepared;
    double _volume = 1;
    bool _muted = false;
    bool _paused = false;
    bool _looping = false;
    double _position = 0;
    /// The system time at which `_position` was right.
    double _positionTime = 0;
    std::shared_ptr<Voice> _voice;
};

/// One playing sound file.
class Channel final : public Playback {
public:
    Channel(Ref<Sound> sound, Ref<Group> group) : Playback(std::move(sound), std::move(group)) {}
};

} // namespace veldrane::audio
