/*
 * Picks one definition of a sound entry, tries its event, falls back to its file, and follows the
 * resulting channels by sound name. GetInstance runs the setup once the platform's audio is up.
 * From then on the started and finished signals keep the lists of active channels current, and a
 * settings notification applies the mutes again. Mutes are set in two places, on single channels
 * and on whole buses. Fades run on timers of their own, one for each channel index.
 */
#include "framework/engine/audio/AudioEngine.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Random.h"
#include "framework/engine/ZRConfig.h"
#include "framework/settings/GameSettings.h"
#include "framework/settings/Settings.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>

namespace veldrane {
namespace {

constexpr double kFadeStep = 0.03;
constexpr double kShortestFade = 0.1;
constexpr std::string_view kVerboseOption = "sound_verbose_logs";

/// A kind of sound that the player can switch off. Its bus and its group, if it has one, share its name.
struct Category {
    std::string_view name;
    std::string_view configKey;
    std::string_view setting;
    bool hasGroup;

    // Either source is enough to silence a category. The configuration can therefore force it off,
    // but cannot turn on what the player has switched off.
    bool isOff() const { return ZRConfig::get(configKey) == true || !Settings::GetInstance().isOn(setting); }
};

constexpr Category kCategories[] = {
    {AUDIOGROUP::SFX, "sfxMuted", "sound_fx", true},
    {AUDIOGROUP::MUSIC, "musicMuted", "sound_city", true},
    {"VO", "voMuted", "sound_vo", false},
};

} // namespace

AudioEngine& AudioEngine::GetInstance() {
    // The engine object may exist before the audio system is initialized. Each call then tests
    // again, and the setup runs on the first one that finds the system up.
    AudioEngine& engine = Runtime::get<AudioEngine>();
    if (!engine._ready && engine._system.isInitialized())
        engine.initialize();
    return engine;
}

void AudioEngine::initialize() {
    // Set before the rest, so that a call to GetInstance from within the setup does not start it a
    // second time.
    _ready = true;
    SetVerboseLogging(GameSettings::GetOption(kVerboseOption).truthy());
    // The start-up music is playing already, and the scene music will want to adopt it.
    for (const Ref<audio::Channel>& channel : _system.getMasterGroup()->getChannels())
        _activeSounds[channel->getSound()->getName()].push_back(channel);
    setUpGroups();
    ApplyMuteSettings();

    // Channels that were playing before this point were entered by the loop above; later ones come
    // in through this signal.
    _connections += _system.channelStarted.connect([this](audio::Channel& channel) { onChannelStarted(channel); });
    _connections += _system.channelFinished.connect([this](audio::Channel& channel) { onChannelFinished(channel); });
    _connections +=
        ZRNotificationCenter::GetInstance().addObserver(kSettingsChangedNotification, [this] { onSettingsChanged(); });
}

void AudioEngine::setUpGroups() {
    _system.getMasterGroup()->setVolume(VOLUME::MASTER);
    _system.findOrCreateGroup(AUDIOGROUP::MUSIC)->setVolume(VOLUME::MUSIC);
    const Ref<audio::Group> effects = _system.findOrCreateGroup(AUDIOGROUP::SFX);
    effects->setVolume(VOLUME::SFX);
    effects->addGroup(*_system.findOrCreateGroup(AUDIOGROUP::PREFAB));
}

std::optional<SoundDefinition> AudioEngine::GetSound(const SoundEntry& entry) {
    const std::vector<SoundDefinition>& definitions = entry.definitions();
    if (definitions.empty())
        return std::nullopt;
    const int last = static_cast<int>(definitions.size()) - 1;
    // Three definitions make last 2, and the index is drawn from 0 to 2. A single definition needs
    // no draw.
    return definitions[last == 0 ? 0 : static_cast<std::size_t>(Random::GetInstance().integer(0, last))];
}

// Draws a definition of its own, independently of the draw that playSound makes later. A
// definition with an event but no file gives nothing to load.
Ref<audio::Sound> AudioEngine::PreloadSound(const SoundEntry& entry) {
    const std::optional<SoundDefinition> definition = GetSound(entry);
    if (!definition || definition->file.empty())
        return nullptr;
    return audio::AudioSystem::GetInstance().loadSound(definition->file).sound;
}

SoundDefinition AudioEngine::MakeSoundFromFilename(std::string file) {
    return {.file = std::move(file), .group = AUDIOGROUP::SFX};
}

Ref<audio::Playback> AudioEngine::playSound(const SoundEntry& entry) {
    const std::optional<SoundDefinition> definition = GetSound(entry);
    if (!definition)
        return nullptr;
    if (!definition->event.empty()) {
        // An event that does not start falls through to the file. The group check comes after
        // this, so it holds back files and not events.
        if (const Ref<audio::EventInstance> event = playEvent(definition->event))
            return event;
    }
    if (isGroupDisabled(definition->group))
        return nullptr;

    const audio::LoadedSound loaded = _system.loadSound(definition->file);
    if (!loaded.sound) {
        log::warning("Failed to load sound %s : %s", definition->file, loaded.error);
        return nullptr;
    }
    // The definition's volume is put on the channel once it exists. An event returned above does
    // not get it.
    const Ref<audio::Channel> channel = _system.playSound(loaded.sound, definition->group);
    if (channel)
        channel->setVolume(definition->volume);
    else
        log::warning("Failed to play sound %s in group %s", definition->file, definition->group);
    return channel;
}

Ref<audio::EventInstance> AudioEngine::playEvent(std::string_view name) {
    const Ref<audio::EventInstance> event = _system.playEvent(name);
    if (!event)
        log::warning("Failed to play event %s", name);
    else if (_verbose)
        log::info("Audio event played: %s", name);
    return event;
}

Ref<audio::EventInstance> AudioEngine::prepareEvent(std::string_view name) {
    const Ref<audio::EventInstance> event = _system.prepareEvent(name);
    if (!event)
        log::warning("Failed to prepare event %s", name);
    else if (_verbose)
        log::info("Audio event prepared: %s", name);
    return event;
}

Ref<audio::Bank> AudioEngine::loadBank(const std::string& name, std::function<void(bool)> callback) {
    const Ref<audio::Bank> bank = _system.loadBank(name + ".bank");
    if (!callback)
        return bank;
    // Without a handle there is no signal to wait for, so the failure is reported at once, before
    // this returns.
    if (!bank) {
        callback(false);
        return nullptr;
    }
    const auto onLoaded = [this, name, callback = std::move(callback)](bool success) {
        if (_verbose)
            log::info("AudioEngine bankLoad %s success = %s", name, success);
        callback(success);
    };
    bank->loaded.connect(onLoaded).keep();
    return bank;
}

void AudioEngine::fadeChannelVolume(const Ref<audio::Playback>& channel, double targetVolume, double seconds,
                                    FadeCallback onFinished) {
    if (!channel)
        return;
    // The lower bound also keeps the division in the tick away from zero: a fade of 0 seconds
    // takes 0.1.
    const double duration = std::max(kShortestFade, seconds);
    // Read at the moment of the call, so a fade that replaces another goes on from the volume
    // reached so far.
    const double start = channel->getVolume();
    // The target is limited first: from 0.25 to a requested 1.5, the change is 0.75 and the fade
    // ends at 1.
    const double change = clamp(targetVolume, 0, 1) - start;
    // Counts ticks, not time, so that a slow frame lengthens the fade instead of making the volume jump.
    auto tick = [=, this, elapsed = 0.0]() mutable {
        elapsed += kFadeStep;
        // Capped so that the last tick lands on the target. With a duration of 0.1 the fractions
        // are 0.3, 0.6, 0.9 and then 1 in place of 1.2, which makes four ticks.
        const double fraction = std::min(elapsed / duration, 1.0);
        channel->setVolume(start + change * fraction);
        if (fraction < 1)
            return;
        _fades.erase(channel->getIndex());
        if (onFinished)
            onFinished(*channel);
    };
    _fades[channel->getIndex()] = make<ZRTimer>(kFadeStep, true, std::move(tick));
}

bool AudioEngine::isSoundPlaying(const SoundEntry& entry) const {
    for (const SoundDefinition& definition : MakeSoundDefinitionList(entry)) {
        // The definition converts to an entry of its own here, so the channels of each file are
        // looked at, and not just those of the last one that has any.
        for (const Ref<audio::Channel>& channel : getActiveSoundChannels(definition)) {
            if (channel->isPlaying())
                return true;
        }
    }
    return false;
}

std::vector<Ref<audio::Channel>> AudioEngine::getActiveSoundChannels(const SoundEntry& entry) const {
    std::vector<Ref<audio::Channel>> channels;
    for (const SoundDefinition& definition : MakeSoundDefinitionList(entry)) {
        // The map is keyed by the sound's name, so a definition is found only where its file
        // equals that name.
        const auto active = _activeSounds.find(definition.file);
        // Each hit overwrites the one before. If the first file has two channels and the second
        // has one, that one is returned; if the second has none, the two remain.
        if (active != _activeSounds.end() && !active->second.empty())
            channels = active->second;
    }
    return channels;
}

void AudioEngine::setGroupVolume(std::string_view group, double volume) {
    if (const Ref<audio::Group> found = _system.findGroup(group))
        found->setVolume(volume);
}

double AudioEngine::getGroupVolume(std::string_view group) const {
    const Ref<audio::Group> found = _system.findGroup(group);
    // An unknown group reads as 0, which a caller cannot tell from a group turned down to silence.
    return found ? found->getVolume() : 0;
}

void AudioEngine::setGroupPaused(std::string_view group, bool paused) {
    if (const Ref<audio::Group> found = _system.findGroup(group))
        found->setPaused(paused);
}

void AudioEngine::stopGroup(std::string_view group) {
    if (const Ref<audio::Group> found = _system.findGroup(group))
        found->stop();
}

void AudioEngine::muteGroup(std::string_view group, bool muted) {
    if (const Ref<audio::Group> found = _system.findGroup(group))
        found->setMuted(muted);
}

void AudioEngine::ApplySoundSettings(audio::Playback& channel) {
    for (const Category& category : kCategories) {
        // Compares the channel's own group only. A channel in the prefab group matches no category
        // here, although that group lies inside SFX.
        if (category.hasGroup && category.name == channel.getGroup()->getName())
            channel.setMuted(category.isOff());
    }
}

void AudioEngine::ApplyMuteSettings() {
    // The overall mute works through the system's volume and leaves the mutes of the categories
    // alone, so lifting it brings back the same mix.
    _system.setVolume(GameSettings::IsBinaryOptionOn("mute_all_sounds") ? VOLUME::MUTED : VOLUME::MASTER);
    for (const Category& category : kCategories) {
        // Reaches VO as well, which has no group and is therefore passed over in
        // ApplySoundSettings. A category whose bus is not found is skipped.
        if (const Ref<audio::Bus> bus = getBus(category.name))
            bus->setMuted(category.isOff());
    }
}

std::optional<audio::ParameterValue> AudioEngine::getGlobalParameterValue(std::string_view name) const {
    return _system.getGlobalParameterValue(name);
}

void AudioEngine::setGlobalParameterValue(const std::string& name, audio::ParameterValue value) {
    _system.setGlobalParameterValue(name, std::move(value));
}

Ref<audio::Bus> AudioEngine::getBus(std::string_view name) const {
    return _system.getBus(name);
}

void AudioEngine::SetVerboseLogging(bool verbose) {
    _verbose = verbose;
    log::info("Audio Verbose Logging is now %s", verbose ? "ON" : "OFF");
}

void AudioEngine::ToggleVerboseLogging() {
    SetVerboseLogging(!_verbose);
    // Stores the value that was just switched to, under the option that initialize reads at the
    // next start.
    GameSettings::SetOption(kVerboseOption, _verbose);
    GameSettings::SaveToLocal();
}

void AudioEngine::onChannelStarted(audio::Channel& channel) {
    ApplySoundSettings(channel);
    // Channels of the same sound share one list, under the name by which onChannelFinished looks
    // them up.
    _activeSounds[channel.getSound()->getName()].emplace_back(&channel);
}

void AudioEngine::onChannelFinished(audio::Channel& channel) {
    // Takes out this very channel and leaves others that play the same sound. The list may stay
    // behind empty, which getActiveSoundChannels allows for.
    std::erase(_activeSounds[channel.getSound()->getName()], &channel);
}

void AudioEngine::onSettingsChanged() {
    // Channels that are already playing have to be adjusted one by one; new ones get their mute in
    // onChannelStarted.
    for (const auto& [name, channels] : _activeSounds) {
        for (const Ref<audio::Channel>& channel : channels)
            ApplySoundSettings(*channel);
    }
    ApplyMuteSettings();
}

void AudioEngine::placeListener(audio::Listener listener, bool dropHeight) {
    // The listener is a copy, so the camera keeps its height: (10, 20, 50) is heard from (10, 20,
    // 0).
    if (dropHeight)
        listener.position.z = 0;
    _system.setListener(listener);
}

} // namespace veldrane
