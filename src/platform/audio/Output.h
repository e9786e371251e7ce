#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace veldrane::audio {

/// Interleaved stereo at the output's rate.
using Samples = std::vector<std::int16_t>;

/// One sound on its way to the speakers. The atomic fields are how the main thread steers it.
struct Voice {
    std::shared_ptr<const Samples> samples;
    std::atomic<float> gain = 0;
    std::atomic<bool> paused = true;
    std::atomic<bool> looping = false;
    std::atomic<bool> stopped = false;

    std::size_t position = 0;
    /// Trails `gain`, so that no change clicks. Negative until the voice has sounded.
    float currentGain = -1;

    /// Adds the next samples to `mix`. False once there are no more.
    bool addTo(std::vector<float>& mix);
};

/// The sound device. It only makes things audible: what plays, and when it ends, never depends on it.
class Output {
public:
    /// Null, after a log line, when there is no device.
    static std::unique_ptr<Output> Open();
    ~Output();

    /// Null for data that the decoders refuse.
    std::shared_ptr<const Samples> decode(std::string_view data) const;
    /// The voice starts paused.
    std::shared_ptr<Voice> addVoice(std::shared_ptr<const Samples> samples);

private:
    /// Runs on the device's thread.
    void fill(std::int16_t* samples, std::size_t count);

    std::mutex _mutex;
    std::vector<std::shared_ptr<Voice>> _voices;
    std::vector<float> _mix;
};

} // namespace veldrane::audio
