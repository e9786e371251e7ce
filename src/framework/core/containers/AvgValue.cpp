#include "framework/core/containers/AvgValue.h"

#include "base/Log.h"

namespace veldrane {

void AvgValue::update(std::optional<double> newValue, std::optional<double> oldValue) {
    if (oldValue && _count == 0) {
        log::warning("No available value to remove.");
        reset();
    } else if (oldValue) {
        _total -= *oldValue;
        --_count;
    }
    if (newValue) {
        _total += *newValue;
        ++_count;
    }
}

std::optional<double> AvgValue::avg() const {
    if (_count == 0)
        return std::nullopt;
    return _total / _count;
}

} // namespace veldrane
