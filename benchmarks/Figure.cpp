/*
 * Runs the registered benchmarks and prints each result beside its limit. Figure constructors fill
 * a shared map during static initialisation, then main walks it in name order and calls the
 * measurements whose names start with the prefix. Timing rests on Sampler, which secondsPerCall
 * uses directly and ratio through secondsInTurn, while sizeRatio and bestOf only keep the least of
 * the numbers that their callbacks return.
 */
#include "Figure.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>

namespace veldrane::bench {

namespace {

// Many short batches rather than a few long ones: on a busy machine a short batch is more often left to run
// whole, and the fastest batch is the figure.
constexpr int kBatches = 25;
constexpr double kShortestBatch = 0.006;

struct Measurement {
    double limit;
    double (*measure)();
};

// A local static is built on first use, so a Figure in another source file can register before
// this file's own globals are set up. The keys are views, so a name must outlive the map, as a
// string literal does.
std::map<std::string_view, Measurement>& figures() {
    static std::map<std::string_view, Measurement> all;
    return all;
}

/// Times batches of one piece of work and remembers the fastest.
class Sampler {
public:
    // Doubles the calls until a batch lasts 6 ms: work of 1 µs stops at 8192 calls, since 4096
    // take only about 4.1 ms. These trial batches do not count towards the best.
    explicit Sampler(FunctionRef<void()> work) : _work(work) {
        while (timeBatch() < kShortestBatch)
            _calls *= 2;
    }

    void sample() { _best = std::min(_best, timeBatch() / static_cast<double>(_calls)); }
    double best() const { return _best; }

private:
    double timeBatch() const {
        const double start = processorTime();
        for (long i = 0; i < _calls; ++i)
            _work();
        return processorTime() - start;
    }

    FunctionRef<void()> _work;
    long _calls = 1;
    double _best = std::numeric_limits<double>::infinity();
};

} // namespace

Figure::Figure(std::string_view name, double limit, double (*measure)()) {
    figures().emplace(name, Measurement{limit, measure});
}

double processorTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double secondsPerCall(FunctionRef<void()> work) {
    Sampler sampler(work);
    for (int i = 0; i < kBatches; ++i)
        sampler.sample();
    return sampler.best();
}

Sides secondsInTurn(FunctionRef<void()> work, FunctionRef<void()> floor) {
    Sampler ours(work);
    Sampler theirs(floor);
    // Each side goes first in every other pair, so that neither always runs in the other's wake.
    for (int i = 0; i < kBatches; ++i) {
        Sampler& first = i % 2 ? theirs : ours;
        Sampler& second = i % 2 ? ours : theirs;
        first.sample();
        second.sample();
    }
    return {ours.best(), theirs.best()};
}

double ratio(FunctionRef<void()> work, FunctionRef<void()> floor) {
    const Sides seconds = secondsInTurn(work, floor);
    return seconds.work / seconds.floor;
}

// Work on 900 units that takes 36 times as long as work on 25 gives 36 * 25 / 900 = 1, an equal
// cost per unit.
double unitRatio(FunctionRef<void()> large, double largeUnits, FunctionRef<void()> small, double smallUnits) {
    return ratio(large, small) * smallUnits / largeUnits;
}

double sizeRatio(FunctionRef<double(int size)> measure, int large, int small, int rounds) {
    double bestLarge = std::numeric_limits<double>::infinity();
    double bestSmall = bestLarge;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2) {
            bestSmall = std::min(bestSmall, measure(small));
            bestLarge = std::min(bestLarge, measure(large));
        } else {
            bestLarge = std::min(bestLarge, measure(large));
            bestSmall = std::min(bestSmall, measure(small));
        }
    }
    return bestLarge / bestSmall;
}

double sizeRatio(double (*measure)(int size), int large, int small, int rounds) {
    // The capture keeps this lambda from converting to a function pointer, so the call picks the
    // other overload and does not recurse.
    return sizeRatio([measure](int size) { return measure(size); }, large, small, rounds);
}

double bestOf(FunctionRef<double()> measure, int runs) {
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs; ++run)
        best = std::min(best, measure());
    return best;
}

} // namespace veldrane::bench

int main(int argc, char** argv) {
    const std::string_view prefix = argc > 1 ? argv[1] : "";
    for (const auto& [name, figure] : veldrane::bench::figures()) {
        if (!name.starts_with(prefix))
            continue;
        const double measured = figure.measure();
        // A result equal to the limit passes, so a limit of 0 accepts an exact 0, while a NaN
        // prints as short.
        std::printf("%.*s %.3g %g %s\n", static_cast<int>(name.size()), name.data(), measured, figure.limit,
                    measured <= figure.limit ? "ok" : "short");
        std::fflush(stdout);
    }
}
