#pragma once

#include "base/math/Matrix.h"
#include "base/math/Quaternion.h"

namespace veldrane {

/// A scale, then a rotation, then a translation. Keeps their matrix until one of them changes.
class Transform {
public:
    Transform() = default;
    Transform(const Vector3f& translation, const Quaternion& rotation, const Vector3f& scale);

    const Vector3f& getTranslation() const { return _pos; }
    const Quaternion& getRotation() const { return _rot; }
    const Vector3f& getScaling() const { return _scale; }

    void setTranslation(const Vector3f& translation) { _replace(_pos, translation); }
    void setRotation(const Quaternion& rotation) { _replace(_rot, rotation); }
    void setScaling(const Vector3f& scale) { _replace(_scale, scale); }

    const Matrix4f& getTransformMatrix() const;
    /// The scale, rotation and translation that make this matrix, which must be of that form (no shear).
    static Transform FromMatrix(const Matrix4f& matrix);

    bool operator==(const Transform& o) const { return _pos == o._pos && _rot == o._rot && _scale == o._scale; }
    std::string toString() const;

private:
    template <class T> void _replace(T& current, const T& value) {
        _stale |= current != value;
        current = value;
    }

    Vector3f _pos;
    Quaternion _rot;
    Vector3f _scale{1, 1, 1};
    mutable Matrix4f _mat;
    mutable bool _stale = false;
};

} // namespace veldrane
