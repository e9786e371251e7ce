/*
 * Loads sounds and banks, starts playbacks and retires them when they end. Channels and event
 * instances alike enter `_playbacks` through `start` and leave it in `update`, which runs at the
 * end of the frame, moves them along by system time and then announces the finished channels.
 * Sounds stay cached by file name, while bank descriptions are linked weakly here and kept alive
 * by their `Bank` handles. A prepared event takes its sound from that cache and its bus from those
 * that the constructor and `readBank` added.
 */
#include "platform/audio/AudioSystem.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/app/SystemTime.h"
#include "platform/audio/Output.h"
#include "platform/storage/FileManager.h"

namespace veldrane::audio {
namespace {

using platform::Application;
using platform::Clock;
using platform::FileManager;

constexpr std::size_t kMostPlaybacks = 64;

// Null for an unknown name. The maps passed in compare with `std::less<>`, so a `string_view`
// finds its entry without a temporary string.
template <class Map> typename Map::mapped_type lookUp(const Map& map, std::string_view name) {
    const auto entry = map.find(name);
    return entry == map.end() ? nullptr : entry->second;
}

} // namespace

AudioSystem::AudioSystem()
    : _frame(Application::GetInstance().onPhase(platform::FramePhase::EndOfFrame, [this] { update(); })) {
    for (const char* name : {"SFX", "MUSIC", "VO"})
        addBus(name);
}

// Defined here because destroying `_output` needs the complete `Output`, which the header only
// declares.
AudioSystem::~AudioSystem() = default;

bool AudioSystem::openDevice() {
    if (!_output)
        _output = Output::Open();
    return _output != nullptr;
}

// After `stopTryingToInitialize` the flag stays frozen at its current value.
void AudioSystem::setInitialized(bool initialized) {
    if (_mayInitialize)
        _initialized = initialized;
}

Ref<Group> AudioSystem::findGroup(std::string_view name) const {
    return lookUp(_groups, name);
}

Ref<Group> AudioSystem::findOrCreateGroup(std::string_view name) {
    if (name.empty())
        return _master;
    // A new name first gets a null entry, which is then filled through this reference. The map has
    // to own the group, since groups hold their parents weakly and do not hold their subgroups at
    // all.
    Ref<Group>& group = _groups[std::string(name)];
    if (!group) {
        group = make<Group>(std::string(name));
        _master->addGroup(*group);
    }
    return group;
}

Ref<Bus> AudioSystem::getBus(std::string_view name) const {
    return lookUp(_buses, name);
}

LoadedSound AudioSystem::loadSound(std::string_view fileName) {
    if (Ref<Sound> sound = lookUp(_sounds, fileName))
        return {.sound = std::move(sound)};
    // Failures are not cached, so the next call reads the file again.
    const std::optional<std::string> data = FileManager::GetInstance().readContent(fileName);
    if (!data)
        return {.error = "there is no such file"};
    const std::optional<double> duration = Sound::MeasureDuration(*data);
    if (!duration)
        return {.error = "it is neither WAV nor Ogg Vorbis"};

    const std::string name(fileName);
    // Without a device, or when the data cannot be decoded, the sound has a duration but no
    // samples, and runs its time in silence.
    return {.sound = _sounds[name] = make<Sound>(name, *duration, _output ? _output->decode(*data) : nullptr)};
}

Ref<Channel> AudioSystem::playSound(const Ref<Sound>& sound, std::string_view groupName) {
    const Ref<Channel> channel = make<Channel>(sound, findOrCreateGroup(groupName));
    if (!start(*channel))
        return nullptr;
    // The new voice stays paused until `update` first steers it, so a handler can still change the
    // volume or pause the channel.
    protect([&] { channelStarted(*channel); });
    return channel;
}

Ref<Bank> AudioSystem::loadBank(std::string_view fileName) {
    if (!FileManager::GetInstance().findContent(fileName))
        return nullptr;
    const Ref<Bank> bank = make<Bank>(std::string(fileName));
    // A bank that is in use stays usable while one handle is swapped for another.
    bank->_description = _banks[bank->_fileName].lock();
    // The lambda holds the handle, so the load completes even if the caller drops it. The delay
    // gives the caller time to connect to `loaded`.
    Application::GetInstance().callNextFrame([this, bank] {
        bank->_description = readBank(bank->_fileName);
        bank->loaded(bank->isLoaded());
        bank->loaded.clear();
    });
    return bank;
}

Ref<EventInstance> AudioSystem::prepareEvent(std::string_view name) {
    // Banks are tried in order of file name. One whose last handle is gone locks to null, and one
    // whose sound fails to load gives way to the next bank with that event.
    for (const auto& [fileName, link] : _banks) {
        const std::shared_ptr<const BankDescription> bank = link.lock();
        if (!bank || !bank->events.contains(name))
            continue;
        const EventDescription& event = bank->events.find(name)->second;
        if (const Ref<Sound> sound = loadSound(event.sound).sound)
            return make<EventInstance>(event, sound, getBus(event.bus));
    }
    return nullptr;
}

Ref<EventInstance> AudioSystem::playEvent(std::string_view name) {
    const Ref<EventInstance> event = prepareEvent(name);
    return event && start(*event) ? event : nullptr;
}

std::optional<ParameterValue> AudioSystem::getGlobalParameterValue(std::string_view name) const {
    const auto entry = _globalParameters.find(name);
    return entry == _globalParameters.end() ? std::nullopt : std::optional(entry->second);
}

void AudioSystem::setGlobalParameterValue(const std::string& name, ParameterValue value) {
    _globalParameters[name] = std::move(value);
}

std::vector<Ref<Playback>> AudioSystem::getPlaying() const {
    std::vector<Ref<Playback>> playing = _playbacks;
    // Stopped playbacks stay in the list until `update`, so they are filtered out here.
    std::erase_if(playing, [](const Ref<Playback>& playback) { return !playback->isPlaying(); });
    return playing;
}

bool AudioSystem::start(Playback& playback) {
    const Sound& sound = *playback._sound;
    // Nothing leads back to `Prepared`, so a playback starts at most once. With 64 playing a start
    // is refused, but stopping one makes room at once, before `update` removes it.
    if (playback._state != Playback::State::Prepared || getPlaying().size() >= kMostPlaybacks)
        return false;
    playback._state = Playback::State::Playing;
    playback._positionTime = systemTime();
    if (_output && sound._samples)
        playback._voice = _output->addVoice(sound._samples);
    _playbacks.emplace_back(&playback);
    return true;
}

void AudioSystem::update() {
    const double now = systemTime();
    // Announced after the erase, because a handler may call `playSound`, which appends to
    // `_playbacks` and would break the iteration. Event instances leave without a signal.
    std::vector<Ref<Channel>> finished;
    std::erase_if(_playbacks, [&](const Ref<Playback>& playback) {
        if (playback->isPlaying())
            playback->advanceTo(now);
        if (!playback->isPlaying() && playback.as<Channel>())
            finished.push_back(playback.as<Channel>());
        return !playback->isPlaying();
    });
    for (const Ref<Channel>& channel : finished)
        protect([&] { channelFinished(*channel); });
}

std::shared_ptr<const BankDescription> AudioSystem::readBank(const std::string& fileName) {
    if (auto inUse = _banks[fileName].lock())
        return inUse;
    std::string error;
    std::optional<BankDescription> parsed =
        BankDescription::Parse(FileManager::GetInstance().readContent(fileName).value_or(""), error);
    if (!parsed) {
        log::error("Cannot load the audio bank %s: %s", fileName, error);
        return nullptr;
    }

    for (const std::string& bus : parsed->buses)
        addBus(bus);
    // `insert` skips names that are present, so loading another bank, or the same one again, does
    // not reset a global parameter's current value.
    _globalParameters.insert(parsed->globalParameters.begin(), parsed->globalParameters.end());
    auto description = std::make_shared<const BankDescription>(std::move(*parsed));
    _banks[fileName] = description;
    return description;
}

void AudioSystem::addBus(const std::string& name) {
    // An existing bus keeps its settings. No parent is set, so the master group's volume and pause
    // do not reach a bus made here.
    _buses.try_emplace(name, make<Bus>(name));
}

} // namespace veldrane::audio
