#pragma once

#include <functional>
#include <optional>

namespace veldrane {

/// The settings of one slider.
struct Slider {
    static constexpr double STEP_DIVISOR = 100000000;

    struct Options {
        std::optional<double> max;
        /// Can only lower the bound, which is never above 1.
        std::optional<double> min;
        std::optional<double> step;
        std::optional<double> default_;
        std::function<double()> getMax;
        std::function<double()> getMin;
    };

    Slider() : Slider(Options()) {}
    explicit Slider(Options options);

    /// A step that keeps a slider over a huge range usable.
    static double GetStep(double max);

    double max, min, step, default_;
    /// The bounds as they are now.
    std::function<double()> getMax, getMin;
};

} // namespace veldrane
