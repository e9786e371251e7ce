#pragma once

#include "framework/engine/audio/SoundEntry.h"
#include "platform/app/ZRTimer.h"
#include "platform/audio/AudioSystem.h"

#include <functional>
#include <set>

namespace veldrane {

/// Plays the client's sounds, fades them, and keeps them in step with the player's mute settings.
class AudioEngine final {
public:
    using FadeCallback = std::function<void(audio::Playback&)>;

    struct VOLUME {
        static constexpr double MASTER = 1;
        static constexpr double SFX = 0.5;
        static constexpr double MUSIC = 0.3;
        static constexpr double MUTED = 0;
    };

    /// The system's audio may come up late, so any call may be the one that makes the engine ready.
    static AudioEngine& GetInstance();
    bool isReady() const { return _ready; }
    /// Stops following channels and settings.
    void cleanup() { _connections.clear(); }

    static std::optional<SoundDefinition> GetSound(const SoundEntry& entry);
    static Ref<audio::Sound> PreloadSound(const SoundEntry& entry);
    static SoundDefinition MakeSoundFromFilename(std::string file);
    static std::vector<SoundDefinition> MakeSoundDefinitionList(const SoundEntry& entry) { return entry.definitions(); }

    /// A channel or an event instance. Empty when nothing plays, which a caller must accept.
    Ref<audio::Playback> playSound(const SoundEntry& entry);
    Ref<audio::EventInstance> playEvent(std::string_view name);
    Ref<audio::EventInstance> prepareEvent(std::string_view name);
    /// `name` has no ".bank". Keep the handle for as long as the bank is needed. When there is no handle, the
    /// callback has already been told of the failure.
    Ref<audio::Bank> loadBank(const std::string& name, std::function<void(bool success)> callback = {});

    /// Replaces a running fade of the channel, whose callback is then never called.
    void fadeChannelVolume(const Ref<audio::Playback>& channel, double targetVolume, double seconds,
                           FadeCallback onFinished = {});

    /// These two know of channels only, not of events.
    bool isSoundPlaying(const SoundEntry& entry) const;
    /// Those of the entry's last definition that has any.
    std::vector<Ref<audio::Channel>> getActiveSoundChannels(const SoundEntry& entry) const;

    void setGroupVolume(std::string_view group, double volume);
    double getGroupVolume(std::string_view group) const;
    void setGroupPaused(std::string_view group, bool paused);
    void stopGroup(std::string_view group);
    void muteGroup(std::string_view group, bool muted);
    /// Sounds of a disabled group are neither loaded nor played.
    void disableGroup(std::string_view group) { _disabledGroups.emplace(group); }
    void enableGroup(std::string_view group) { _disabledGroups.erase(std::string(group)); }
    bool isGroupDisabled(std::string_view group) const { return _disabledGroups.contains(group); }

    /// A muted channel plays on, so that it is heard again at once.
    static void ApplySoundSettings(audio::Playback& channel);
    void ApplyMuteSettings();

    std::optional<audio::ParameterValue> getGlobalParameterValue(std::string_view name) const;
    void setGlobalParameterValue(const std::string& name, audio::ParameterValue value);
    Ref<audio::Bus> getBus(std::string_view name) const;

    /// To be called whenever the camera moves or turns. `dropHeight` is for a flat map.
    template <class Camera> void moveMicrophone(const Camera& camera, Vector3f velocity = {}, bool dropHeight = false) {
        placeListener({camera.getPosition(), velocity, camera.getForward(), camera.getUp()}, dropHeight);
    }

    void SetVerboseLogging(bool verbose);
    bool IsVerboseLogging() const { return _verbose; }
    /// Also saves the choice.
    void ToggleVerboseLogging();

private:
    void initialize();
    void setUpGroups();
    void onChannelStarted(audio::Channel& channel);
    void onChannelFinished(audio::Channel& channel);
    void onSettingsChanged();
    void placeListener(audio::Listener listener, bool dropHeight);

    audio::AudioSystem& _system = audio::AudioSystem::GetInstance();
    bool _ready = false;
    bool _verbose = false;
    /// By sound name.
    std::map<std::string, std::vector<Ref<audio::Channel>>> _activeSounds;
    std::set<std::string, std::less<>> _disabledGroups;
    /// By channel index.
    std::map<int, ScopedTimer> _fades;
    Connections _connections;
};

} // namespace veldrane
