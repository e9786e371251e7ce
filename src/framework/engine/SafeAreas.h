#pragma once

#include "base/Runtime.h"
#include "base/math/Vector.h"

namespace veldrane {

/// How far a screen notch pushes the top and the bottom of the interface in. Both are zero until they are set.
struct SafeAreas final : Singleton<SafeAreas> {
    Vector2f topOffset;
    Vector2f bottomOffset;

    static Vector2f GetTopOffset() { return GetInstance().topOffset; }
    static Vector2f GetBottomOffset() { return GetInstance().bottomOffset; }
};

} // namespace veldrane
