#pragma once

#include "game/cityscene/actors/DressedFigure.h"
#include "platform/scenegraph/map/PathMover.h"

namespace veldrane {

/// What the actors that are drawn with sprites share: a node that follows a path of the city map, and the city's tint.
class PathWalker : public Object {
public:
    void addToLayer(scenegraph::Node& layer) const { layer.addChild(_node); }
    void removeFromLayer(scenegraph::Node& layer) const { layer.removeChild(_node); }
    /// For every frame.
    void adjustYPosition();
    /// Without a colour, the tint is only applied again.
    void setBaseColor(std::optional<ColorB> color);
    /// Leaves it with nothing to show or to move.
    virtual void unload();

    const Ref<scenegraph::Node>& node() const { return _node; }

protected:
    /// Starts at a random point of the path.
    explicit PathWalker(const Ref<const scenegraph::Path>& path);
    PathWalker(const Ref<const scenegraph::Path>& path, int startNode);

    virtual void updateDirection() {}
    virtual void updateColors() = 0;
    virtual double depthAt(double y) const;

    Ref<scenegraph::Node> _node = make<scenegraph::Node>();
    Ref<scenegraph::PathMover> _mover;
    ColorB _baseColor{255, 255, 255};

private:
    Connection _velocityChanged;
};

} // namespace veldrane
