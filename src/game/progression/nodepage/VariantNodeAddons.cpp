#include "game/progression/nodepage/VariantNodeAddons.h"

namespace veldrane {

namespace {

constexpr std::string_view kDotOn = "research_dot_on.png";
constexpr std::string_view kDotOff = "research_dot_off.png";
constexpr std::string_view kLinkOn = "research_link_on.png";
constexpr std::string_view kLinkOff = "research_link_off.png";

/// Redraws the add-on whenever a node that it depends on changes, once the page view model has the change.
NodeUpdateCallback watchDependencies(NodeAddon& addon) {
    const Weak<NodeAddon> self = &addon;
    NodeUpdateCallback callback = makeNodeUpdateCallback([self](const Ref<NodeViewModel>&) {
        if (const Ref<NodeAddon> alive = self.lock(); alive && alive->getState() == BasicRenderable::EVENT::UPDATE)
            alive->checkDependencies();
    });
    if (addon.page_view_model) {
        for (const std::string& uid : addon.dependencyUids())
            addon.page_view_model->registerViewModelUpdate(uid, callback);
    }
    return callback;
}

void unwatch(NodeAddon& addon, const NodeUpdateCallback& callback) {
    if (!addon.page_view_model || !callback)
        return;
    for (const std::string& uid : addon.dependencyUids())
        addon.page_view_model->unregisterViewModelUpdate(uid, callback);
}

} // namespace

VariantNodeDot::VariantNodeDot(const VariantNodeDotProps& dot)
    : NodeAddon({.page_view_model = dot.page_view_model, .dependencies = dot.dependencies, .visible = dot.visible}) {
    styles = {{std::string(kDotOn)}, {std::string(kDotOff)}};
    view = make<PooledSpriteRenderable>(SpriteProps{.world_top = dot.world_center,
                                                    .world_center = dot.world_center,
                                                    .texture = std::string(kDotOff),
                                                    .dimensions = SizeF(kSize, kSize),
                                                    .visible = dot.visible},
                                        dot.sprite_factory);
    props.world_top = dot.world_center;
}

void VariantNodeDot::init() {
    NodeAddon::init();
    addChild(view);
    _onNodeChange = watchDependencies(*this);
}

void VariantNodeDot::update() {
    checkDependencies();
}

void VariantNodeDot::cleanup() {
    unwatch(*this, std::exchange(_onNodeChange, nullptr));
    NodeAddon::cleanup();
}

VariantNodeLink::VariantNodeLink(const VariantNodeLinkProps& link)
    : NodeAddon({.page_view_model = link.page_view_model, .dependencies = link.dependencies, .visible = link.visible}) {
    styles = {{std::string(kLinkOn)}, {std::string(kLinkOff)}};
    view = make<PooledSpriteLinkRenderable>(SpriteProps{.world_top = link.world_center,
                                                        .world_center = link.world_center,
                                                        .texture = std::string(kLinkOff),
                                                        .visible = link.visible,
                                                        .link = {.from = link.from, .to = link.to, .width = kWidth}},
                                            link.spritelink_factory);
    props.world_top = link.world_center;
}

void VariantNodeLink::init() {
    NodeAddon::init();
    addChild(view);
    _onNodeChange = watchDependencies(*this);
}

void VariantNodeLink::update() {
    checkDependencies();
}

void VariantNodeLink::cleanup() {
    unwatch(*this, std::exchange(_onNodeChange, nullptr));
    NodeAddon::cleanup();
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
