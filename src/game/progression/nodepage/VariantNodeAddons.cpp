#include "game/progression/nodepage/VariantNodeAddons.h"

namespace veldrane {

namespace {

constexpr std::string_view kDotOn = "research_dot_on.png";
constexpr std::string_view kDotOff = "research_dot_off.png";
constexpr std::string_view kLinkOn = "research_link_on.png";
constexpr std::string_view kLinkOff = "research_link_off.png";

} // namespace

VariantNodeDot::VariantNodeDot(const VariantNodeDotProps& dot)
    : NodeAddon({.page_view_model = dot.page_view_model, .dependencies = dot.dependencies, .visible = dot.visible}) {
    styles = {{std::string(kDotOn)}, {std::string(kDotOff)}};
    view = make<PooledSpriteRenderable>(SpriteProps{.world_top = dot.world_center,
                                                    .world_center = dot.world_center,
                                                    .texture = std::string(kDotOff),
                                                    .dimensions = SizeF(dot.size, dot.size),
                                                    .visible = dot.visible},
                                        dot.sprite_factory);
    props.world_top = dot.world_center;
}

void VariantNodeDot::init() {
    NodeAddon::init();
    addChild(view);
    watchDependencies();
}

void VariantNodeDot::update() {
    checkDependencies();
}

VariantNodeLink::VariantNodeLink(const VariantNodeLinkProps& link)
    : NodeAddon({.page_view_model = link.page_view_model, .dependencies = link.dependencies, .visible = link.visible}) {
    styles = {{std::string(kLinkOn)}, {std::string(kLinkOff)}};
    view =
        make<PooledSpriteLinkRenderable>(SpriteProps{.world_top = link.world_center,
                                                     .world_center = link.world_center,
                                                     .texture = std::string(kLinkOff),
                                                     .visible = link.visible,
                                                     .link = {.from = link.from, .to = link.to, .width = link.width}},
                                         link.spritelink_factory);
    props.world_top = link.world_center;
}

void VariantNodeLink::init() {
    NodeAddon::init();
    addChild(view);
    watchDependencies();
}

void VariantNodeLink::update() {
    checkDependencies();
}

VariantNodeBackground::VariantNodeBackground(VariantNodeBackgroundProps background)
    : BasicRenderableProxy(RenderableProps{}), background(std::move(background)) {}

void VariantNodeBackground::init() {
    BasicRenderableProxy::init();
    const Vector3f& topLeft = background.world_top_left;
    const Vector3f& bottomRight = background.world_bottom_right;
    const double width = bottomRight.x - topLeft.x;
    const double height = topLeft.y - bottomRight.y;
    const Vector3f centre((topLeft.x + bottomRight.x) / 2, (topLeft.y + bottomRight.y) / 2, -10);
    addChild(
        make<SpriteRenderable>(SpriteProps{.world_center = centre,
                                           .texture = background.special_bg_image.value_or(std::string(kPlainImage)),
                                           .dimensions = SizeF(width, height)}));
    if (background.hero_photo) {
        const double side = std::min(width, height) / 2;
        addChild(make<SpriteRenderable>(SpriteProps{.world_center = Vector3f(centre.x, topLeft.y - side / 2, -9),
                                                    .texture = *background.hero_photo,
                                                    .dimensions = SizeF(side, side),
                                                    .tint = ColorB(255, 255, 255, 160)}));
    }
}

} // namespace veldrane
