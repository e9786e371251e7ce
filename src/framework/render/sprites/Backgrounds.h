#pragma once

#include "framework/render/sprites/SpriteRenderable.h"
#include "framework/render/sprites/SpriteUtils.h"

namespace veldrane {

struct TiledBackgroundProps {
    std::string id = {};
    Vector3f world_top_left;
    Vector3f world_bottom_right;
    std::string center_image;
    std::string left_image = {};
    std::string right_image = {};
    double left_image_scale_x = 1;
    double right_image_scale_x = 1;
    SpriteUtils::SCALE_MODE center_scale_mode = SpriteUtils::SCALE_MODE::SHOW_ALL;
    std::optional<int> row_count = {};
};

/// Covers an area with rows, each of an image in the middle and maybe one at each end. The first row is centred on the
/// top edge.
class TiledBackground : public BasicRenderableProxy {
public:
    explicit TiledBackground(TiledBackgroundProps tiling, Children children = {})
        : BasicRenderableProxy({.id = tiling.id}, std::move(children)), _tiling(std::move(tiling)) {}

    void cleanup() override;

    /// From the top down.
    std::vector<Ref<SpriteRenderable>> left_bgs, center_bgs, right_bgs;

protected:
    void init() override;

private:
    void _createChildren();

    TiledBackgroundProps _tiling;
};

/// A tiled background that follows the camera.
class LockedBackground final : public TiledBackground, public Lockable {
public:
    using TiledBackground::TiledBackground;

    void offsetCenter(const Vector3f& new_center) override;
    void cleanup() override;

private:
    struct Home {
        Weak<SpriteRenderable> sprite;
        Vector3f center;
    };

    void init() override;

    Vector3f _center;
    std::vector<Home> _homes;
};

struct ParallaxBackgroundProps {
    struct ImageInfo {
        std::string texture;
        double sort_order = 0;
        /// Without it the layer stays where it is.
        std::optional<Vector3f> pscale = {};
    };

    std::string id = {};
    Vector3f world_top_left;
    Vector3f world_bottom_right;
    /// The first one's size decides that of the rows.
    std::vector<ImageInfo> image_infos;
};

/// Covers an area with rows, each of one sprite of every layer.
class ParallaxBackground final : public BasicRenderableProxy {
public:
    explicit ParallaxBackground(ParallaxBackgroundProps layers, Children children = {})
        : BasicRenderableProxy({.id = layers.id}, std::move(children)), _layers(std::move(layers)) {}

private:
    void init() override;
    void addRow(const Vector3f& center, double scale);

    ParallaxBackgroundProps _layers;
};

} // namespace veldrane
