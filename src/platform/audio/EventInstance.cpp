/*
 * Runs an event on its own copy of the description, whose parameters can change without touching
 * the bank or other instances.
 */
#include "platform/audio/EventInstance.h"

#include "platform/audio/AudioSystem.h"

namespace veldrane::audio {

EventInstance::EventInstance(EventDescription description, Ref<Sound> sound, Ref<Bus> bus)
    : Playback(std::move(sound), std::move(bus)), _description(std::move(description)) {
    setLooping(_description.loop);
}

// When too many things are playing this has no effect, and the instance stays prepared for a later
// try.
void EventInstance::start() {
    AudioSystem::GetInstance().start(*this);
}

void EventInstance::setParameterValue(const std::string& name, ParameterValue value) {
    _description.parameters[name] = std::move(value);
}

std::optional<ParameterValue> EventInstance::getParameterValue(std::string_view name) const {
    const auto entry = _description.parameters.find(name);
    return entry == _description.parameters.end() ? std::nullopt : std::optional(entry->second);
}

double EventInstance::getOwnGain() const {
    // The event's own parameter hides a global one of the same name, even if it holds a label. A
    // label, or no parameter at all, scales by 1; volume 0.5, event volume 0.8 and parameter 0.5
    // give 0.2.
    std::optional<ParameterValue> level = getParameterValue(_description.volumeParameter);
    if (!level)
        level = AudioSystem::GetInstance().getGlobalParameterValue(_description.volumeParameter);
    const double* scale = level ? std::get_if<double>(&*level) : nullptr;
    return getVolume() * _description.volume * (scale ? *scale : 1);
}

} // namespace veldrane::audio
