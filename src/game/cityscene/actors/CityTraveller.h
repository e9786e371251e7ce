#pragma once

#include "game/cityscene/actors/PathWalker.h"

namespace veldrane {

/// A scout, trader, marching soldier or released hero who makes one trip along a path, with a name above it if need be.
class CityTraveller final : public PathWalker {
public:
    struct Kind;

    /// An unknown kind is logged, and gives a traveller without a figure.
    CityTraveller(const Ref<const scenegraph::Path>& path, std::string_view kind, const Vector3f& offset,
                  double sortOrder, std::optional<std::string_view> label = {});

    /// The label shows only on a text layer.
    void addToLayer(scenegraph::Node& layer, scenegraph::Node* textLayer = nullptr) const;
    void removeFromLayer(scenegraph::Node& layer, scenegraph::Node* textLayer = nullptr) const;
    /// Of the clothing.
    void setColor(const ColorB& color);
    void unload() override;

    bool isFinished() const { return _finished; }
    const Ref<DressedFigure>& figure() const { return _figure; }

private:
    void createFigure();
    void createLabel(std::string_view text);
    void updateDirection() override;
    void updateColors() override;
    double depthAt(double y) const override;

    const Kind* _kind = nullptr;
    Vector3f _offset;
    int _startFrame = 0;
    ColorB _clothingColor{255, 0, 0};
    bool _finished = false;
    Ref<DressedFigure> _figure;
    Ref<scenegraph::Node> _textNode;
};

} // namespace veldrane
