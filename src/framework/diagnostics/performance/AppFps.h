#pragma once

#include "platform/app/ZRTimer.h"

#include <optional>
#include <string>

namespace veldrane {

/// Samples the frame rate: once at once and, if asked to, every second.
class AppFps {
public:
    struct Samples {
        double last = 0;
        double min = 0;
        double max = 0;
        double average = 0;
        int count = 0;
    };

    explicit AppFps(bool useRepeatingTimer, std::function<void()> onUpdate = {});
    AppFps(const AppFps&) = delete;
    AppFps& operator=(const AppFps&) = delete;

    static void RegisterDocument();
    /// Opens the performance document, or closes it.
    static void RunDebugCommand();

    const Samples& samples() const { return _samples; }
    /// Empty while there is no sample.
    std::string getFpsText() const;
    void update();
    /// Also ends the timer and drops the callback.
    void clear();

private:
    Samples _samples;
    std::function<void()> _onUpdate;
    ScopedTimer _timer;
};

} // namespace veldrane
