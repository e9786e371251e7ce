#pragma once

#include "platform/audio/Bank.h"
#include "platform/audio/Playback.h"

namespace veldrane::audio {

/// One run of a bank's event, silent until it is started.
class EventInstance final : public Playback {
public:
    EventInstance(EventDescription description, Ref<Sound> sound, Ref<Bus> bus);

    const std::string& getName() const { return _description.name; }
    /// Does nothing the second time.
    void start();

    void setParameterValue(const std::string& name, ParameterValue value);
    std::optional<ParameterValue> getParameterValue(std::string_view name) const;

private:
    double getOwnGain() const override;

    /// A copy, so that the event plays on when its bank is unloaded.
    EventDescription _description;
};

} // namespace veldrane::audio
