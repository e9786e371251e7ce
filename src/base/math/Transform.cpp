#include "base/math/Transform.h"

#include <fmt/core.h>

namespace veldrane {

Transform::Transform(const Vector3f& translation, const Quaternion& rotation, const Vector3f& scale)
    : _pos(translation), _rot(rotation), _scale(scale) {
    _mat.makeTransform(_pos, _rot, _scale);
}

const Matrix4f& Transform::getTransformMatrix() const {
    if (_stale) {
        _mat.makeTransform(_pos, _rot, _scale);
        _stale = false;
    }
    return _mat;
}

std::string Transform::toString() const {
    return fmt::format("(translation={}, rotation={}, scale={}){}", _pos.toString(), _rot.toString(), _scale.toString(),
                       _stale ? "" : " " + _mat.toString());
}

} // namespace veldrane
