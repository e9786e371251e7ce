#pragma once

#include <optional>

namespace veldrane {

/// A running average that values can join and leave.
class AvgValue {
public:
    void reset() { *this = {}; }
    /// Takes `oldValue` out and puts `newValue` in; either may be absent.
    void update(std::optional<double> newValue, std::optional<double> oldValue = {});
    std::optional<double> avg() const;
    int count() const { return _count; }

private:
    double _total = 0;
    int _count = 0;
};

} // namespace veldrane
