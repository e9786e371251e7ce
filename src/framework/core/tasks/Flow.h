#pragma once

#include <functional>
#include <vector>

/// Sequences of steps that each say when they are done.
namespace veldrane::flow {

using Done = std::function<void()>;
/// Starts its work and calls `done` once, at once or later.
using Step = std::function<void(Done done)>;

/// A step that is done when the function returns.
Step run(std::function<void()> function);

/// A step that starts each of its steps when the one before is done. Its own `done` may be empty.
Step serial(std::vector<Step> steps);

} // namespace veldrane::flow
