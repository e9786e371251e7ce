/*
 * Finds an easing by name as a curve and the ends it applies to, and evaluates it by mirroring
 * that one curve.
 */
#include "platform/rml/animation/Easing.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace veldrane::rml {

namespace {

double sine(double t) {
    return 1 - std::cos(t * std::numbers::pi / 2);
}

// Each curve describes easing in and runs from 0 to 1. "Back" dips below 0 on the way, to about
// -0.09 at 0.5.
constexpr std::pair<std::string_view, double (*)(double)> kCurves[] = {
    {"", sine},
    {"Sine", sine},
    {"Quad", [](double t) { return t * t; }},
    {"Cubic", [](double t) { return t * t * t; }},
    {"Quart", [](double t) { return t * t * t * t; }},
    {"Back", [](double t) { return t * t * (2.70158 * t - 1.70158); }},
};

} // namespace

std::optional<Easing> Easing::named(std::string_view name) {
    constexpr std::pair<std::string_view, Ends> kPrefixes[] = {
        {"ease-in-out", Ends::InOut}, {"ease-in", Ends::In},  {"ease-out", Ends::Out}, {"easeInOut", Ends::InOut},
        {"easeIn", Ends::In},         {"easeOut", Ends::Out}, {"ease", Ends::InOut},
    };

    Easing easing;
    if (name == "linear")
        return easing;
    // The rest after the prefix must match a curve exactly. "easeInQuad" also begins with "ease",
    // but "InQuad" is no curve, so the order of prefixes does not matter.
    for (const auto& [prefix, ends] : kPrefixes) {
        for (const auto& [curveName, curve] : kCurves) {
            if (!name.starts_with(prefix) || name.substr(prefix.size()) != curveName)
                continue;
            easing._curve = curve;
            easing._ends = ends;
            return easing;
        }
    }
    return std::nullopt;
}

double Easing::operator()(double time) const {
    // Without a curve the easing is linear. Times outside 0 to 1 come back unclamped.
    if (!_curve || time <= 0 || time >= 1)
        return time;
    if (_ends == Ends::In)
        return _curve(time);
    if (_ends == Ends::Out)
        return 1 - _curve(1 - time);
    // With "Quad", 0.25 gives 0.125 and 0.75 gives 0.875.
    return time < 0.5 ? _curve(2 * time) / 2 : 1 - _curve(2 - 2 * time) / 2;
}

} // namespace veldrane::rml
