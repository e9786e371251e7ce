#pragma once

#include <cstdint>
#include <deque>

namespace veldrane {

inline constexpr std::size_t kDownloadSpeedSamplingWindow = 10;
inline constexpr double kDownloadSpeedThreshold = 50'000;

/// The speed of a download over the last seconds of the wall clock.
class SpeedMeter {
public:
    /// Takes the bytes that have come since the download began.
    void feed(double syncedBytes);

    /// In bytes per second.
    double rate() const;
    /// False until a whole window has been seen.
    bool isSlowerThan(double threshold) const;

private:
    /// The bytes of each second, the newest first.
    std::deque<double> _buckets;
    std::int64_t _newestSecond = 0;
    double _lastBytes = 0;
};

} // namespace veldrane
