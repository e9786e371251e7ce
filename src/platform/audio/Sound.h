#pragma once

#include "base/Ref.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::audio {

/// A loaded sound file.
class Sound final : public Object {
public:
    Sound(std::string name, double duration, std::shared_ptr<const std::vector<std::int16_t>> samples)
        : _name(std::move(name)), _duration(duration), _samples(std::move(samples)) {}

    /// The length in seconds of a WAV or Ogg Vorbis file, read without decoding it. Nothing for any other data.
    static std::optional<double> MeasureDuration(std::string_view data);

    /// The file name that it was loaded by.
    const std::string& getName() const { return _name; }
    double getDuration() const { return _duration; }

private:
    friend class AudioSystem;

    std::string _name;
    double _duration;
    /// Null without a sound device.
    std::shared_ptr<const std::vector<std::int16_t>> _samples;
};

} // namespace veldrane::audio
