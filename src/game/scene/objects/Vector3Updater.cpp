/*
 * Builds a step function that moves one record field in a straight line from where it stands now
 * to a target. Make() fixes the start and the travel time once; a call of the step then works out
 * the position from the given time alone, so uneven frames do not add up to an error.
 */
#include "game/scene/objects/Vector3Updater.h"

#include "framework/data/Watcher.h"

#include <algorithm>
#include <cmath>

namespace veldrane::Vector3Updater {

std::optional<Vector> Read(const Value& field) {
    if (!field.isTable() || field.size() != 3)
        return std::nullopt;
    return Vector{field.at(0).number(), field.at(1).number(), field.at(2).number()};
}

Value Write(const Vector& vector) {
    return Value::list({vector[0], vector[1], vector[2]});
}

Step Make(const Ref<Watcher>& record, Key field, Vector target, double startTime, std::optional<double> speed,
          std::optional<double> duration, std::function<void()> onArrival) {
    // A field that does not hold three numbers starts from the origin.
    const Vector start = Read(record->get(field)).value_or(Vector{0, 0, 0});
    double distance = 0;
    for (int axis = 0; axis < 3; ++axis)
        distance += (target[axis] - start[axis]) * (target[axis] - start[axis]);
    distance = std::sqrt(distance);
    double length = 0;
    // A duration above 0 wins over the speed. From the origin to {0, 0, -120} at speed 200 the
    // length is 0.6, and z is -60 when 0.3 has passed.
    if (duration && *duration > 0)
        length = *duration;
    else if (speed && *speed > 0)
        length = distance / *speed;
    const std::string name(field.text());
    // A weak reference lets the record go while a step for it is still around; the step then
    // reports itself done without calling onArrival.
    Weak<Watcher> weak(record.get());
    return [weak, name, start, target, startTime, length, onArrival = std::move(onArrival),
            arrived = false](double now) mutable {
        const Ref<Watcher> moved = weak.lock();
        if (arrived || !moved)
            return true;
        const double progress = length > 0 ? std::clamp((now - startTime) / length, 0.0, 1.0) : 1.0;
        Vector at;
        for (int axis = 0; axis < 3; ++axis)
            at[axis] = start[axis] + (target[axis] - start[axis]) * progress;
        moved->set(Key(name), Write(at));
        if (progress < 1)
            return false;
        // Set before the callback, so that a step called again from inside it, or later, does not
        // arrive twice.
        arrived = true;
        if (onArrival)
            onArrival();
        return true;
    };
}

} // namespace veldrane::Vector3Updater
