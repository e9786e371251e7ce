/*
 * Chooses the music for the active scene, starts it looped, and fades the former music out while
 * the new one fades in. A new scene or the end of a tutorial leads through refreshSceneMusic to
 * changeSceneMusic, which replaces the channel, its bank and the remembered entry together. Music
 * that needs a bank starts later, from the load callback. Channels on their way out stay in a list
 * until their fade ends, so that they no longer count as playing.
 */
#include "framework/scene/audio/SceneMusicManager.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/scene/SceneManager.h"
#include "framework/settings/Settings.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/storage/FileManager.h"

#include <algorithm>

namespace veldrane {
namespace {

constexpr double kStartupFadeTime = 0.5;

/// A list is judged by its last members.
bool isAvailable(const SoundEntry& music) {
    // An event needs no file check. Otherwise the last definition whose file name contains "ogg"
    // decides, and without one the music counts as unavailable.
    if (!music.definitions().back().event.empty())
        return true;
    std::string_view file;
    for (const SoundDefinition& definition : music.definitions()) {
        if (strings::contains(definition.file, "ogg"))
            file = definition.file;
    }
    return !file.empty() && platform::FileManager::GetInstance().findContent(file);
}

} // namespace

SceneMusicManager::SceneMusicManager() {
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    _observers += center.addObserver(scenegraph::Scene::kBeginSceneNotification, [this] { refreshSceneMusic(); });
    _observers += center.addObserver("TutorialManager.kNotificationTutorialEnding", [this] { onTutorialEnd(); });
}

void SceneMusicManager::shutdown() {
    if (_channel)
        _channel->stop();
}

// The override wins over the scene. A scene without music of its own gets the current music back,
// so refreshSceneMusic sees no difference and what plays goes on, even if it came from an override
// that has just ended.
SoundEntry SceneMusicManager::getSceneMusic() const {
    if (_overrideMusic)
        return _overrideMusic;
    const Ref<SceneBase> scene = SceneManager::GetInstance().getActiveScene();
    if (!scene)
        return {};
    const SoundEntry music = scene->getSceneMusic();
    return music ? music : _currentMusic;
}

// With no active scene the entry is empty, which changeSceneMusic turns down, so the music is not
// cut off.
void SceneMusicManager::refreshSceneMusic() {
    if (const SoundEntry music = getSceneMusic(); music != _currentMusic)
        changeSceneMusic(music);
}

void SceneMusicManager::overrideSceneMusic(SoundEntry music) {
    _overrideMusic = std::move(music);
    refreshSceneMusic();
}

void SceneMusicManager::adoptStartupMusic(const SoundEntry& music) {
    if (_currentMusic || _channel) {
        log::warning("Music ALREADY PLAYING - invoking changeSceneMusic");
        changeSceneMusic(music);
        return;
    }

    const auto channels = AudioEngine::GetInstance().getActiveSoundChannels(music);
    if (!channels.empty() && Settings::GetInstance().isOn("sound_city")) {
        _currentMusic = music;
        _channel = channels.front();
        _channel->setGroup(*audio::AudioSystem::GetInstance().findOrCreateGroup(AUDIOGROUP::MUSIC));
        _channel->setLooping(true);
        if (channels.size() > 1)
            log::warning("Multiple channels playing music UNEXPECTED - tracking first one");
    }
    for (const Ref<audio::Channel>& channel : channels) {
        if (channel != _channel)
            fadeOut(channel, kStartupFadeTime);
    }
}

void SceneMusicManager::changeSceneMusic(SoundEntry music, double fadeTime) {
    if (!music || isPlaying(music) || !isAvailable(music))
        return;
    // Drops a bank load still under way, whose callback would otherwise start the earlier choice
    // on top of the new one.
    _bankLoad.reset();
    // Both members are emptied here, so music without a bank does not hold on to the old one, and
    // _channel stays null while a new bank loads.
    fadeOut(std::exchange(_channel, nullptr), fadeTime, std::exchange(_bank, nullptr));

    // Set before the music starts, so a refresh during a bank load finds it unchanged and does not
    // load again.
    _currentMusic = std::move(music);
    const SoundDefinition chosen = *AudioEngine::GetSound(_currentMusic);
    if (chosen.bank.empty())
        play(chosen, fadeTime);
    else
        _bank = AudioEngine::GetInstance().loadBank(chosen.bank,
                                                    _bankLoad.guard([=, this](bool) { play(chosen, fadeTime); }));
}

bool SceneMusicManager::isPlaying(const SoundEntry& music) const {
    // The audio engine's list has no events, so our own channel is asked first.
    if (music == _currentMusic && _channel && _channel->isPlaying())
        return true;
    for (const SoundDefinition& definition : music.definitions()) {
        for (const Ref<audio::Playback> channel : AudioEngine::GetInstance().getActiveSoundChannels(definition)) {
            // A channel that is fading out does not count. Going from A to B and back to A within
            // the fade thus starts A on a new channel instead of leaving it to die away.
            if (channel->isPlaying() && std::ranges::find(_fadingOut, channel) == _fadingOut.end())
                return true;
        }
    }
    return false;
}

void SceneMusicManager::fadeOut(const Ref<audio::Playback>& channel, double fadeTime, Ref<audio::Bank> bank) {
    if (!channel)
        return;
    _fadingOut.push_back(channel);
    const auto finish = [this, heldBank = std::move(bank)](audio::Playback& faded) {
        faded.stop();
        std::erase(_fadingOut, &faded);
    };
    AudioEngine::GetInstance().fadeChannelVolume(channel, 0, fadeTime, guard(finish));
}

void SceneMusicManager::play(const SoundDefinition& definition, double fadeTime) {
    AudioEngine& engine = AudioEngine::GetInstance();
    _channel = engine.playSound(definition);
    if (!_channel)
        return;
    _channel->setLooping(true);
    _channel->setPaused(_paused);
    _channel->setVolume(0);
    engine.fadeChannelVolume(_channel, definition.volume, fadeTime);
}

void SceneMusicManager::pauseSceneMusic(bool paused) {
    _paused = paused;
    if (!_channel)
        return;
    AudioEngine& engine = AudioEngine::GetInstance();
    if (paused) {
        // Pausing waits for the end of the fade, while resuming lifts the pause first, since a
        // fade on a paused channel would not be heard.
        engine.fadeChannelVolume(_channel, 0, kFadeTime, [](audio::Playback& faded) { faded.setPaused(true); });
    } else {
        _channel->setPaused(false);
        engine.fadeChannelVolume(_channel, 1, kFadeTime);
    }
}

} // namespace veldrane
