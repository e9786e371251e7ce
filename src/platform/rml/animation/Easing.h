#pragma once

#include <optional>
#include <string_view>

namespace veldrane::rml {

/// Maps the share of an animation's time that has passed to the share of its way.
class Easing {
public:
    /// "linear", "ease", "ease-in", "ease-out", "ease-in-out", or "easeIn", "easeOut" or "easeInOut" followed by
    /// Quad, Cubic, Quart, Sine or Back.
    static std::optional<Easing> named(std::string_view name);

    double operator()(double time) const;

private:
    enum class Ends { In, Out, InOut };

    double (*_curve)(double) = nullptr;
    Ends _ends = Ends::In;
};

} // namespace veldrane::rml
