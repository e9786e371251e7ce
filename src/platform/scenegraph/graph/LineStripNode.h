#pragma once

#include "platform/scenegraph/graph/Node.h"

namespace veldrane::gfx {
class Texture;
}

namespace veldrane::scenegraph {

/// A band through a row of points, along which a texture repeats.
class LineStripNode final : public Node {
public:
    explicit LineStripNode(std::vector<Vector3f> points = {}) : _points(std::move(points)) {}

    const std::vector<Vector3f>& getPoints() const { return _points; }
    void setPoints(std::vector<Vector3f> points);
    double getWidth() const { return _width; }
    void setWidth(double width);
    /// The direction in which the band faces; the z axis by default.
    void setBillboardAxis(const Vector3f& axis) { _axis = axis; }
    /// The colours at its two ends.
    void setBlendColors(const ColorB& start, const ColorB& end);

    void setTexture(std::string_view name);
    /// The length of one repeat. At 0, the texture is stretched over each segment.
    void setTextureScale(double length) { _textureScale = length; }
    /// How many units a second the texture runs towards the end.
    void setTextureScroll(double speed) { _textureScroll = speed; }

private:
    void collectContent(RenderQueue& queue, const Placement& placement) const override;
    Bounds contentBounds() const override;
    /// `start` is the distance along the line at which the segment begins.
    void collectSegment(RenderQueue& queue, const Placement& placement, std::size_t index, double start,
                        double total) const;

    std::vector<Vector3f> _points;
    double _width = 1;
    Vector3f _axis{0, 0, 1};
    ColorB _startColor{255, 255, 255};
    ColorB _endColor{255, 255, 255};
    Ref<gfx::Texture> _texture;
    double _textureScale = 0;
    double _textureScroll = 0;
};

} // namespace veldrane::scenegraph
