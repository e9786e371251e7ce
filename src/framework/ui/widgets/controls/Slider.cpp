#include "framework/ui/widgets/controls/Slider.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

std::function<double()> orConstant(std::function<double()> getter, double value) {
    return getter ? std::move(getter) : [value] { return value; };
}

} // namespace

Slider::Slider(Options options)
    : max(options.max.value_or(options.min.value_or(1))), min(std::min(options.min.value_or(1), max > 0 ? 1.0 : 0.0)),
      step(options.step.value_or(1)), default_(options.default_.value_or(min)),
      getMax(orConstant(std::move(options.getMax), max)), getMin(orConstant(std::move(options.getMin), min)) {}

double Slider::GetStep(double max) {
    return std::max(1.0, std::floor(max / STEP_DIVISOR));
}

} // namespace veldrane
