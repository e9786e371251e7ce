#pragma once

#include "base/Ref.h"
#include "base/math/Color.h"
#include "platform/scenegraph/assets/Track.h"

#include <array>
#include <optional>
#include <string_view>

namespace veldrane::scenegraph {

/// The contents of a mesh file: rigid parts, each of one colour and on at most one joint. The placeholder is a box.
struct Mesh final : Object {
    struct Joint {
        std::string name;
        /// Always an earlier joint.
        std::optional<std::size_t> parent;
        Vector3f position;
    };

    struct Part {
        std::optional<std::size_t> joint;
        ColorB color;
        std::vector<std::array<Vector3f, 3>> triangles;
    };

    static Ref<Mesh> Parse(std::string_view text);
    static Ref<Mesh> Placeholder();

    std::optional<std::size_t> findJoint(std::string_view name) const;

    std::vector<Joint> joints;
    std::vector<Part> parts;
};

/// The contents of a skeletal-animation file, timed at 30 frames a second. The placeholder takes no time.
struct SkeletalClip final : Object {
    static constexpr double kFrameRate = 30;

    static Ref<SkeletalClip> Parse(std::string_view text);
    static Ref<SkeletalClip> Placeholder() { return make<SkeletalClip>(); }

    std::vector<Track> tracks;
    double duration = 0;
};

} // namespace veldrane::scenegraph
