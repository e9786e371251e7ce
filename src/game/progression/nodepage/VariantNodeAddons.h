#pragma once

#include "framework/render/sprites/PooledSpriteRenderable.h"
#include "game/progression/nodepage/NodeAddon.h"

namespace veldrane {

struct VariantNodeDotProps {
    Ref<PooledSpriteRenderable::Pool> sprite_factory;
    NodeDependencies dependencies;
    Vector3f world_center;
    Ref<NodePageViewModel> page_view_model;
    bool visible = true;
    /// The side of the dot's sprite.
    double size = 10;
};

/// A point on the way between nodes, lit once the way is open.
class VariantNodeDot final : public NodeAddon {
public:
    explicit VariantNodeDot(const VariantNodeDotProps& dot);

    void update() override;

protected:
    void init() override;
};

struct VariantNodeLinkProps {
    Ref<PooledSpriteLinkRenderable::Pool> spritelink_factory;
    NodeDependencies dependencies;
    Vector3f from;
    Vector3f to;
    Vector3f world_center;
    Ref<NodePageViewModel> page_view_model;
    bool visible = true;
    double width = 6;
};

/// A line between two points of a page, lit once the way is open.
class VariantNodeLink final : public NodeAddon {
public:
    explicit VariantNodeLink(const VariantNodeLinkProps& link);

    void update() override;

protected:
    void init() override;
};

struct VariantNodeBackgroundProps {
    /// An image that replaces the plain one.
    std::optional<std::string> special_bg_image;
    Vector3f world_top_left;
    Vector3f world_bottom_right;
    /// A portrait shown at the top of a hero's page.
    std::optional<std::string> hero_photo;
};

/// Covers the rectangle of a page.
class VariantNodeBackground final : public BasicRenderableProxy {
public:
    static constexpr std::string_view kPlainImage = "research_bg.png";

    explicit VariantNodeBackground(VariantNodeBackgroundProps background);

    VariantNodeBackgroundProps background;

protected:
    void init() override;
};

} // namespace veldrane
