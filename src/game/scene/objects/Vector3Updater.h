#pragma once

#include "base/Value.h"

#include <array>
#include <functional>
#include <optional>

namespace veldrane {

class Watcher;

/// Moves a record's field, a list of three numbers, towards a target at a speed or over a duration.
///
///     record->set("on_update", Vector3Updater(record, "position", {0, 0, -120}, now, 200, {}, onArrival));
namespace Vector3Updater {

using Vector = std::array<double, 3>;
/// Takes the current time; true once it has arrived.
using Step = std::function<bool(double now)>;

/// The field's value when it has three numbers, else nothing.
std::optional<Vector> Read(const Value& field);
Value Write(const Vector& vector);

/// The callback runs once, on arrival. With neither a speed nor a duration the field arrives at once.
Step Make(const Ref<Watcher>& record, Key field, Vector target, double startTime, std::optional<double> speed,
          std::optional<double> duration, std::function<void()> onArrival = {});

} // namespace Vector3Updater

} // namespace veldrane
