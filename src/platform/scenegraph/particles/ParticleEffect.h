#pragma once

#include "base/Ref.h"
#include "base/math/Color.h"
#include "base/math/Vector.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane::scenegraph {

/// The contents of an effect file. The placeholder gives off nothing and is over at once.
struct ParticleEffect final : Object {
    /// The least and the most of a random choice, or the first and the last value of a particle's life.
    struct Span {
        double from = 0;
        double to = 0;
    };

    static Ref<ParticleEffect> Parse(std::string_view text);
    static Ref<ParticleEffect> Placeholder();

    std::string texture;
    bool additive = false;
    /// How long it emits; for ever without one.
    std::optional<double> duration;
    double rate = 0;
    double burst = 0;
    /// How many times a second its particles move on; every frame without it. Slow smoke need not move each frame.
    double fps = 0;
    Span life{1, 1};
    Span speed;
    /// In degrees, anticlockwise from the right.
    Span angle{0, 360};
    Span size{8, 8};
    Vector2f spread;
    Vector2f gravity;
    ColorB startColor;
    ColorB endColor;
};

} // namespace veldrane::scenegraph
