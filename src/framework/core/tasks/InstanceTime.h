#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace veldrane {

/// A clock that moves only when its owner advances it, with timers that run on it.
class InstanceTime {
public:
    struct SceneTimer {
        std::function<void()> function;
        double seconds = 0;
    };

    explicit InstanceTime(std::string name) : _name(std::move(name)) {}

    const std::string& name() const { return _name; }

    static SceneTimer makeSceneTimer(std::function<void()> function, double seconds) {
        return {std::move(function), seconds};
    }

    /// The function runs once the clock has advanced by the timer's seconds from now.
    void scheduleTimer(SceneTimer timer);
    /// Runs the timers that fall due, earliest first; those that they schedule wait for a later call.
    void advanceSceneTime(double seconds);

private:
    std::string _name;
    double _now = 0;
    std::multimap<double, std::function<void()>> _timers;
};

} // namespace veldrane
