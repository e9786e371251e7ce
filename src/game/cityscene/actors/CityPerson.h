#pragma once

#include "game/cityscene/actors/PathWalker.h"

namespace veldrane {

/// A civilian who walks a path, and answers a touch with a gesture and a voice.
class CityPerson final : public PathWalker {
public:
    /// In device coordinates.
    static constexpr double radius = 10;

    explicit CityPerson(const Ref<const scenegraph::Path>& path);

    void unload() override;
    bool touchedInRadius(const scenegraph::Camera& camera, PointF position) const;
    void touch(const scenegraph::Camera& camera, PointF position);

    bool isPoked() const { return _poked.connected(); }
    const Ref<DressedFigure>& figure() const { return _figure; }

private:
    double speed() const { return _male ? 8 : 5; }
    void updateDirection() override;
    void updateColors() override;
    void onPokeAnimFinished();

    bool _male;
    ColorB _color;
    ColorB _skinColor;
    Ref<DressedFigure> _figure = make<DressedFigure>(30);
    Connection _poked;
};

} // namespace veldrane
