#pragma once

#include "base/FunctionRef.h"

#include <string_view>

namespace veldrane::bench {

/// One line of `./bench`: a measurement and the most it may be. Declare one at namespace scope:
///
///     const Figure emit("signal.emit", 2.0, [] { return ratio(ours, floor); });
struct Figure {
    Figure(std::string_view name, double limit, double (*measure)());
};

/// The processor time of the calling thread, in seconds.
double processorTime();

/// The processor time of one call, in seconds: the best of several batches, so that a busy machine shows least.
double secondsPerCall(FunctionRef<void()> work);

/// secondsPerCall() of each of two pieces of work, with their batches taken in turn.
struct Sides {
    double work;
    double floor;
};
Sides secondsInTurn(FunctionRef<void()> work, FunctionRef<void()> floor);

/// secondsPerCall() of `work` over that of `floor`, with their batches taken in turn.
double ratio(FunctionRef<void()> work, FunctionRef<void()> floor);

/// ratio() of two pieces of work that each handle that many units, per unit: how much more one unit costs among
/// `largeUnits` than among `smallUnits`.
double unitRatio(FunctionRef<void()> large, double largeUnits, FunctionRef<void()> small, double smallUnits);

/// `measure(large) / measure(small)`, the two taken in turn over that many rounds and the least of each kept, so that a
/// stretch of other work on the machine falls on both sides alike rather than on whichever ran then.
double sizeRatio(FunctionRef<double(int size)> measure, int large, int small, int rounds = 4);
double sizeRatio(double (*measure)(int size), int large, int small, int rounds = 4);

/// The least of several runs of `measure`.
double bestOf(FunctionRef<double()> measure, int runs = 3);

} // namespace veldrane::bench
