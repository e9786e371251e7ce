#pragma once

#include "base/Signal.h"
#include "framework/core/controllers/BaseController.h"
#include "framework/engine/audio/SoundEntry.h"

namespace veldrane {

namespace audio {
class Bank;
class Playback;
} // namespace audio

/// Loops one music at a time, that of the active scene unless overridden, and cross-fades when it changes.
class SceneMusicManager final : public BaseController<SceneMusicManager> {
public:
    static constexpr double kFadeTime = 1;

    SceneMusicManager();
    void shutdown();

    /// What should be playing now.
    SoundEntry getSceneMusic() const;
    void refreshSceneMusic();
    /// Holds until an empty entry is given or a tutorial ends.
    void overrideSceneMusic(SoundEntry music);
    /// Takes over what the splash is playing, so that it goes on without a restart.
    void adoptStartupMusic(const SoundEntry& music);
    /// Does nothing for music that is playing already or has not been downloaded.
    void changeSceneMusic(SoundEntry music, double fadeTime = kFadeTime);
    /// Also holds for music that starts meanwhile. Resuming fades to full volume.
    void pauseSceneMusic(bool paused);

private:
    void onTutorialEnd() { overrideSceneMusic({}); }
    bool isPlaying(const SoundEntry& music) const;
    /// The bank stays loaded until the fade has ended.
    void fadeOut(const Ref<audio::Playback>& channel, double fadeTime, Ref<audio::Bank> bank = {});
    void play(const SoundDefinition& definition, double fadeTime);

    SoundEntry _currentMusic;
    SoundEntry _overrideMusic;
    Ref<audio::Playback> _channel;
    Ref<audio::Bank> _bank;
    std::vector<Ref<audio::Playback>> _fadingOut;
    bool _paused = false;
    Lifetime _bankLoad;
    Connections _observers;
};

} // namespace veldrane
