/*
 * Turns a running byte count into a sliding window of up to ten one-second buckets and averages
 * them.
 */
#include "framework/startup/splash/SpeedMeter.h"

#include "base/Numbers.h"
#include "platform/app/Clock.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace veldrane {

void SpeedMeter::feed(double syncedBytes) {
    const std::int64_t second = toInt64(platform::Clock::GetInstance().getWallTime());
    // Zero when the second has not changed or the clock has gone back, so the bytes join the
    // newest bucket. From 100 to 103 three buckets are added, two of which stay at zero, and a gap
    // of ten or more flushes the window.
    const std::int64_t passed =
        _buckets.empty() ? 1 : clamp<std::int64_t>(second - _newestSecond, 0, kDownloadSpeedSamplingWindow);
    _buckets.insert(_buckets.begin(), static_cast<std::size_t>(passed), 0);
    _buckets.resize(std::min(_buckets.size(), kDownloadSpeedSamplingWindow));
    _newestSecond = second;
    _buckets.front() += syncedBytes - std::exchange(_lastBytes, syncedBytes);
}

double SpeedMeter::rate() const {
    if (_buckets.empty())
        return 0;
    return std::accumulate(_buckets.begin(), _buckets.end(), 0.0) / static_cast<double>(_buckets.size());
}

bool SpeedMeter::isSlowerThan(double threshold) const {
    return _buckets.size() == kDownloadSpeedSamplingWindow && rate() < threshold;
}

} // namespace veldrane
