#pragma once

#include "base/Ref.h"
#include "base/math/Color.h"
#include "base/math/Vector.h"

#include <string>

namespace veldrane::scenegraph {

/// A directional light in world space. Meshes are shaded by its direction and its ambient and diffuse colours; the
/// rest is only kept.
struct Light final : Object {
    explicit Light(std::string name = {}, int id = 0) : name(std::move(name)), id(id) {}

    std::string name;
    int id;
    bool on = true;
    Vector3f position;
    /// The way the light travels.
    Vector3f direction{0, 0, -1};
    ColorF ambient;
    ColorF diffuse{1, 1, 1};
    ColorF specular;
};

} // namespace veldrane::scenegraph
