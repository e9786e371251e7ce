/*
 * Covers a rectangle of the world with rows of sprites. TiledBackground stacks a centre image with
 * optional edge images, LockedBackground can shift those tiles together to follow a given centre,
 * and ParallaxBackground stacks several layers per row. The sprites are created as children in
 * init, so LockedBackground reads their starting positions only after the base class's init. World
 * y grows upwards here, so further rows have smaller y values.
 */
#include "framework/render/sprites/Backgrounds.h"

#include "base/Numbers.h"
#include "framework/engine/ZRGraphics.h"

#include <cmath>

namespace veldrane {

namespace {

/// Rows overlap a little, so that no seam shows.
constexpr double kRowStep = 0.99;
constexpr double kCenterOrder = 1;
// Differs from the centre's order, so that edge and centre images sort in a fixed way where they
// overlap.
constexpr double kEdgeOrder = 2;

SizeF sizeBetween(const Vector3f& topLeft, const Vector3f& bottomRight) {
    // A top left of (0, 10) and a bottom right of (8, 4) give a width of 8 and a height of 6.
    return {bottomRight.x - topLeft.x, topLeft.y - bottomRight.y};
}

int rowsToCover(double height, double rowHeight) {
    // Rounds up so that a partial row is still covered: a height of 100 with rows of 30 needs 4. A
    // texture without height gives no rows instead of a division by zero.
    return rowHeight > 0 ? toInt(std::ceil(height / rowHeight)) : 0;
}

} // namespace

void TiledBackground::init() {
    BasicRenderableProxy::init();
    _createChildren();
}

void TiledBackground::_createChildren() {
    const SizeF tile = SpriteUtils::GetDimensionFromTexture(_tiling.center_image);
    const SizeF area = sizeBetween(_tiling.world_top_left, _tiling.world_bottom_right);
    const double scale = SpriteUtils::ScaleToTargetDimension(tile, area, _tiling.center_scale_mode);
    const double left = _tiling.world_top_left.x;

    // Keeps each sprite both as a child and in its column. The vertical scale is the centre's for
    // edge images too, so that the rows line up.
    const auto add = [&](auto& column, const std::string& image, const Vector3f& center, double scaleX, double order) {
        addChild(column.emplace_back(make<SpriteRenderable>(SpriteProps{
            .world_center = center, .texture = image, .sort_order = order, .scale = Vector3f(scaleX, scale, 1)})));
    };
    // Sprites are placed by their centre, so the image is moved inward by half its width to sit
    // flush with the edge. With a width of 40, a left edge at 0 puts the centre at 20, and a right
    // edge at 300 puts it at 280.
    const auto addEdge = [&](auto& column, const std::string& image, double ownScale, const Vector3f& edge,
                             double inward) {
        if (image.empty())
            return;
        const double scaleX = ownScale * ZRGraphics::getTextureScale();
        const double width = SpriteUtils::GetDimensionFromTexture(image).w * scaleX;
        add(column, image, edge + Vector3f(inward * width / 2, 0, 0), scaleX, kEdgeOrder);
    };
    for (int row = 0, rows = _tiling.row_count.value_or(rowsToCover(area.h, tile.h)); row < rows; ++row) {
        // Row 0 is centred on the top edge itself. With a tile height of 100 and a scale of 2,
        // each further row lies 198 lower.
        const double y = _tiling.world_top_left.y - row * kRowStep * tile.h * scale;
        addEdge(left_bgs, _tiling.left_image, _tiling.left_image_scale_x, {left, y, 0}, 1);
        addEdge(right_bgs, _tiling.right_image, _tiling.right_image_scale_x, {left + area.w, y, 0}, -1);
        add(center_bgs, _tiling.center_image, {left + area.w / 2, y, 0}, scale, kCenterOrder);
    }
}

void TiledBackground::cleanup() {
    left_bgs.clear();
    center_bgs.clear();
    right_bgs.clear();
    BasicRenderableProxy::cleanup();
}

void LockedBackground::init() {
    TiledBackground::init();
    // Averages the centre tiles only. Dividing inside the loop also avoids a division by zero when
    // there are none.
    for (const Ref<SpriteRenderable>& tile : center_bgs)
        _center += *tile->spriteProps().world_center / static_cast<double>(center_bgs.size());
    // Edge images are recorded too, so they move along with the centre.
    for (const Ref<InheritableNode>& child : getChildren()) {
        if (const auto sprite = child.as<SpriteRenderable>(); sprite && sprite->spriteProps().world_center)
            _homes.push_back({sprite, *sprite->spriteProps().world_center});
    }
}

void LockedBackground::offsetCenter(const Vector3f& new_center) {
    for (const Home& home : _homes) {
        const Ref<SpriteRenderable> sprite = home.sprite.lock();
        // Leaves out sprites that are gone or have been given to another parent.
        if (!sprite || sprite->getParent().get() != this)
            continue;
        // Computed from the recorded home and not from the current position, so repeated calls do
        // not add up. With _center at (0, 10), a home of (5, 12) and a new centre of (3, 10), the
        // tile goes to (8, 12).
        sprite->spriteProps().world_center = home.center + new_center - _center;
        sprite->update();
    }
}

void LockedBackground::cleanup() {
    _homes.clear();
    TiledBackground::cleanup();
}

void ParallaxBackground::init() {
    BasicRenderableProxy::init();
    if (_layers.image_infos.empty())
        return;
    // The first layer's texture sets the tile size and scale for all layers, so the others are
    // laid out as if they had the same size.
    const SizeF tile = SpriteUtils::GetDimensionFromTexture(_layers.image_infos.front().texture);
    const SizeF area = sizeBetween(_layers.world_top_left, _layers.world_bottom_right);
    const double scale = SpriteUtils::ScaleToTargetDimension(tile, area);
    const double rowHeight = tile.h * scale;
    // Half a row below the top edge, so that row 0 begins exactly at it. An area 250 high with
    // rows of 100 gets rows -1 to 2.
    const PointF firstCenter = PointF(_layers.world_top_left) + Vector2f(area.w / 2, -rowHeight / 2);
    // One row lies above the top edge, for the layers that the camera pulls down.
    for (int row = -1, rows = rowsToCover(area.h, rowHeight); row < rows; ++row)
        addRow({firstCenter.x, firstCenter.y - row * kRowStep * rowHeight, 0}, scale);
}

void ParallaxBackground::addRow(const Vector3f& center, double scale) {
    for (const ParallaxBackgroundProps::ImageInfo& layer : _layers.image_infos) {
        const SpriteProps sprite{.world_center = center,
                                 .texture = layer.texture,
                                 .sort_order = layer.sort_order,
                                 .scale = Vector3f(scale, scale, 1)};
        // Tests whether a pscale is given and not its value, so a layer with a pscale of 0 is
        // still a parallax sprite.
        if (layer.pscale)
            addChild(make<ParallaxSpriteRenderable>(sprite, *layer.pscale));
        else
            addChild(make<SpriteRenderable>(sprite));
    }
}

} // namespace veldrane
