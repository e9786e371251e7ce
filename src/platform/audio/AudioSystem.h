#pragma once

#include "base/Runtime.h"
#include "base/math/Vector.h"
#include "platform/audio/EventInstance.h"

namespace veldrane::audio {

class Output;

struct LoadedSound {
    /// Empty on failure.
    Ref<Sound> sound;
    std::string error;
};

struct Listener {
    Vector3f position;
    Vector3f velocity;
    Vector3f forward{0, 0, -1};
    Vector3f up{0, 1, 0};
};

/// Sound files on channels in groups, and the events of banks on buses. It keeps time by the client's clock, so it
/// behaves the same with and without a sound device.
class AudioSystem final : public Singleton<AudioSystem> {
public:
    AudioSystem();
    ~AudioSystem();

    /// Makes the sounds that are loaded from now on audible. False when there is no device.
    bool openDevice();

    /// True from the start, unless the system says that its audio comes up late.
    bool isInitialized() const { return _initialized; }
    void setInitialized(bool initialized);
    /// Audio that has not come up by now never will.
    void stopTryingToInitialize() { _mayInitialize = false; }

    /// The overall volume, over groups and buses alike.
    double getVolume() const { return _volume; }
    void setVolume(double volume) { _volume = volume; }

    const Ref<Group>& getMasterGroup() const { return _master; }
    Ref<Group> findGroup(std::string_view name) const;
    /// A new group lies directly in the master group, which the empty name stands for.
    Ref<Group> findOrCreateGroup(std::string_view name);
    /// "SFX", "MUSIC" and "VO" always exist; banks add others. Empty for any other name.
    Ref<Bus> getBus(std::string_view name) const;

    /// Loads a content file, once.
    LoadedSound loadSound(std::string_view fileName);
    /// Empty when too many things are playing.
    Ref<Channel> playSound(const Ref<Sound>& sound, std::string_view groupName = {});

    /// The load ends on the next frame. Empty when the content has no such file.
    Ref<Bank> loadBank(std::string_view fileName);
    /// Both are empty when no loaded bank has the event, or its sound does not load.
    Ref<EventInstance> prepareEvent(std::string_view name);
    Ref<EventInstance> playEvent(std::string_view name);

    std::optional<ParameterValue> getGlobalParameterValue(std::string_view name) const;
    void setGlobalParameterValue(const std::string& name, ParameterValue value);

    /// Sounds have no place, so the listener is only kept.
    const Listener& getListener() const { return _listener; }
    void setListener(const Listener& listener) { _listener = listener; }

    /// In the order in which they started.
    std::vector<Ref<Playback>> getPlaying() const;

    /// Raised inside `playSound`, before the channel can be heard.
    Signal<Channel&> channelStarted;
    Signal<Channel&> channelFinished;

private:
    friend class EventInstance;
    friend class Playback;

    int takeIndex() { return ++_lastIndex; }
    bool start(Playback& playback);
    void update();
    std::shared_ptr<const BankDescription> readBank(const std::string& fileName);
    void addBus(const std::string& name);

    std::unique_ptr<Output> _output;
    bool _initialized = true;
    bool _mayInitialize = true;
    double _volume = 1;
    Listener _listener;

    Ref<Group> _master = make<Group>("master");
    std::map<std::string, Ref<Group>, std::less<>> _groups;
    std::map<std::string, Ref<Bus>, std::less<>> _buses;
    std::map<std::string, Ref<Sound>, std::less<>> _sounds;
    std::map<std::string, std::weak_ptr<const BankDescription>> _banks;
    Parameters _globalParameters;

    std::vector<Ref<Playback>> _playbacks;
    int _lastIndex = 0;
    Connection _frame;
};

} // namespace veldrane::audio
