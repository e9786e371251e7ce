#pragma once

#include "base/math/Color.h"
#include "framework/render/tree/BasicRenderable.h"

namespace veldrane {

class SpriteRenderable;
class TextNodeRenderable;

struct NodeProgressBarProps {
    /// The bar's box: the middles of its top and left edges.
    Vector3f world_top;
    Vector3f world_left;
    ColorB progress_bg_tint = {};
    ColorB progress_tint = {};
};

/// The per-deployment look of node progress bars.
namespace NodeProgressBarVariant {
/// How far right of the bar's centre the text stands, as a share of the bar's width.
inline constexpr double x_offset = 0.35;
} // namespace NodeProgressBarVariant

/// A node's level progress under a sprite-drawn node: a tinted background, a fill from the left edge, a frame and a
/// text. Its owner sets `progress`, `progress_tint` and `progress_text`, then triggers UPDATE.
class NodeProgressBar final : public BasicRenderableProxy {
public:
    explicit NodeProgressBar(const NodeProgressBarProps& bar, Children children = {});

    void update() override;
    void cleanup() override;

    double width = 0;
    double height = 0;
    /// The filled share, from 0 to 1.
    double progress = 0;
    ColorB progress_tint;
    std::string progress_text;

    Ref<SpriteRenderable> background;
    Ref<SpriteRenderable> fill;
    Ref<SpriteRenderable> frame;
    Ref<TextNodeRenderable> text;

protected:
    void init() override;

private:
    Vector3f _worldTop;
    Vector3f _worldLeft;
    ColorB _bgTint;
};

} // namespace veldrane
