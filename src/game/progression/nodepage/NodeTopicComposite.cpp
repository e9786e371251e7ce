#include "game/progression/nodepage/NodeTopicComposite.h"

#include "framework/engine/Localizator.h"
#include "framework/render/sprites/NodeRenderables.h"
#include "framework/render/sprites/SpriteRenderable.h"
#include "framework/render/tree/Renderer.h"
#include "game/progression/model/NodeViewModel.h"
#include "game/progression/nodepage/NodeProgressBar.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

constexpr std::string_view kTemplate = "research_topic_template.xml";

void refresh(const Ref<BasicRenderable>& part) {
    if (part)
        part->trigger(BasicRenderable::EVENT::UPDATE);
}

} // namespace

NodeTopicComposite::NodeTopicComposite(SharedNodeTopicProps props)
    : BasicRenderableProxy(
          {.automation_id = props->automation_id, .world_top = props->world_top, .world_left = props->world_left}),
      _props(std::move(props)) {}

void NodeTopicComposite::reset(const SharedNodeTopicProps& props) {
    setupOnReset(props);
    setupOnce();
}

void NodeTopicComposite::setupOnReset(const SharedNodeTopicProps& props) {
    _props = props;
    this->props.world_top = props->world_top;
    this->props.world_left = props->world_left;
    if (frame_display)
        frame_display->setupOnCursorPress(_props->on_frame_click);
}

void NodeTopicComposite::setupOnce() {
    if (setup)
        return;
    const Vector3f& top = _props->world_top;
    const Vector3f& left = _props->world_left;
    width = 2 * (top.x - left.x);
    height = 2 * (top.y - left.y);
    const double w = width;
    const double h = height;
    namespace Variant = NodeTopicCompositeVariant;

    requirement_text = make<TextNodeRenderable>(TextProps{.dimensions = SizeF(w / 2, h / 2)},
                                                NodeProps{.world_center = {0, 0, 6}, .visible = false});
    name_text = make<TextNodeRenderable>(
        TextProps{.font = Font::Get("FreeSans.otf", "xxx-small"),
                  .dimensions = SizeF(0.9 * w, h / 4),
                  .color = Variant::name_text_color},
        NodeProps{.automation_id = "skill_name", .world_center = {0, -Variant::text_frame_height * h, 6}});
    lock_display = make<SpriteRenderable>(SpriteProps{.world_center = Vector3f(-w / 3, h / 3, 5),
                                                      .texture = "lock2_icon.png",
                                                      .dimensions = SizeF(20, 20),
                                                      .visible = false});
    frame_display = make<SpriteRenderable>(SpriteProps{.world_center = Vector3f(0, 0, 4),
                                                       .texture = "frame.png",
                                                       .dimensions = SizeF(w, h),
                                                       .on_cursor_press = _props->on_frame_click});
    cover_display = make<SpriteRenderable>(SpriteProps{.world_center = Vector3f(0, 0, 3),
                                                       .texture = "solid_bg_black.png",
                                                       .dimensions = SizeF(w, h),
                                                       .tint = ColorB(255, 255, 255, 150)});
    image_display = make<SpriteRenderable>(
        SpriteProps{.world_center = Vector3f(0, (h - w) / 2, 2), .texture = "", .dimensions = SizeF(w, w)});
    progress_bar =
        make<NodeProgressBar>(NodeProgressBarProps{.world_top = {0, -h / 2, 2},
                                                   .world_left = {-w / 2, -Variant::progress_bar_height_factor * h, 2},
                                                   .progress_bg_tint = Variant::progress_bg_tint,
                                                   .progress_tint = Variant::progress_tint});
    loading_state_display =
        make<CompositeSpriteRenderable>(std::string(kTemplate), NodeProps{.world_center = {0, 0, 1}});
    grouping = make<SpriteSceneNodeRenderable>(
        NodeProps{.automation_id = _props->automation_id, .world_center = Vector3f(top.x, left.y, top.z)},
        Children{loading_state_display, image_display, progress_bar, cover_display, frame_display, lock_display,
                 name_text, requirement_text});
    addChild(grouping);
    setup = true;
}

void NodeTopicComposite::updateViewModel(const Ref<NodeViewModel>& view_model) {
    _props->view_model = view_model;
}

void NodeTopicComposite::update() {
    if (!setup)
        return;
    grouping->world_center = Vector3f(_props->world_top.x, _props->world_left.y, _props->world_top.z);
    grouping->props.automation_id = _props->automation_id;
    refresh(grouping);
    if (_props->on_frame_click_enabled)
        frame_display->enableCursorInteractive();
    else
        frame_display->disableCursorInteractive();
    if (!_props->view_model)
        return;
    formatNode(*_props->view_model);
    formatFeatureLock(*_props->view_model);
    for (const Ref<BasicRenderable>& part : std::initializer_list<Ref<BasicRenderable>>{
             name_text, frame_display, cover_display, lock_display, image_display, requirement_text})
        refresh(part);
}

void NodeTopicComposite::formatNode(const NodeViewModel& view_model) {
    name_text->text = Localizator::Localize(view_model.getTitle());
    if (const std::optional<NodeState> state = view_model.getNodeState()) {
        const std::string plainFrame = view_model.frame_image.value_or("frame.png");
        frame_display->spriteProps().texture = *state == NodeState::MAX ? "frame_max.png" : plainFrame;
        cover_display->setVisible(*state == NodeState::DISABLED);
        lock_display->setVisible(*state == NodeState::DISABLED);
    }
    image_display->spriteProps().texture = view_model.getImage().value_or("");

    const int level = view_model.getLevel();
    const int maximum = view_model.getMaxLevel();
    // A view model that is not filled yet has no maximum; its bar stays empty.
    const double progress = maximum > 0 ? static_cast<double>(level) / maximum : 0;
    progress_bar->progress_tint =
        progress >= 1 ? NodeTopicCompositeVariant::progress_max_tint : NodeTopicCompositeVariant::progress_tint;
    progress_bar->progress = std::min(progress, 1.0);
    progress_bar->progress_text = fmt::format("{}/{}", level, maximum);
    refresh(progress_bar);
}

void NodeTopicComposite::formatFeatureLock(const NodeViewModel& view_model) {
    const bool locked = view_model.feature_state == FeatureState::LOCKED;
    requirement_text->visible = locked;
    if (locked)
        requirement_text->text = view_model.requires_text;
}

void NodeTopicComposite::cleanup() {
    requirement_text.reset();
    name_text.reset();
    lock_display.reset();
    frame_display.reset();
    cover_display.reset();
    image_display.reset();
    progress_bar.reset();
    loading_state_display.reset();
    grouping.reset();
    setup = false;
    BasicRenderableProxy::cleanup();
}

Ref<NodeTopicCompositePool>
PooledNodeTopicComposite::MakePool(std::function<void(NodeTopicComposite&)> trigger_in_camera) {
    // The placeholders need the pool, which does not exist yet when their maker is given to it.
    const auto self = std::make_shared<Weak<NodeTopicCompositePool>>();
    const Ref<NodeTopicCompositePool> pool =
        make<NodeTopicCompositePool>([self, trigger_in_camera](const NodeTopicPlaceholderData& data) {
            return make<PooledNodeTopicComposite>(data, self->lock(), trigger_in_camera);
        });
    *self = pool;
    return pool;
}

PooledNodeTopicComposite::PooledNodeTopicComposite(const NodeTopicPlaceholderData& data,
                                                   Ref<NodeTopicCompositePool> factory,
                                                   std::function<void(NodeTopicComposite&)> trigger_in_camera)
    : NodeTopicComposite(
          std::make_shared<NodeTopicProps>(NodeTopicProps{.world_top = data.world_top,
                                                          .world_left = data.world_left,
                                                          .on_frame_click_enabled = true,
                                                          .automation_id = data.automation_id,
                                                          .trigger_in_camera = std::move(trigger_in_camera)})),
      _renderer(data.renderer), _factory(std::move(factory)) {}

void PooledNodeTopicComposite::updateViewModel(const Ref<NodeViewModel>& view_model) {
    _props->view_model = view_model;
}

void PooledNodeTopicComposite::setupOnCursorPress(std::function<void()> func) {
    _props->on_frame_click = std::move(func);
}

void PooledNodeTopicComposite::update() {
    if (_instance)
        _instance->update();
}

void PooledNodeTopicComposite::cleanup() {
    returnObj();
    _renderer.reset();
    _factory.reset();
    NodeTopicComposite::cleanup();
}

void PooledNodeTopicComposite::borrowObj() {
    const Ref<Renderer> renderer = _renderer.lock();
    if (!_factory || !renderer || renderer->isCleanedUp())
        return;
    if (!_instance) {
        _instance = _factory->borrowObj(_props);
        _instance->setParent(getParent().get());
        if (_instance->canTrigger(EVENT::INITIALIZE))
            renderer->_propagateLoad(*_instance);
    } else {
        _instance->reset(_props);
    }
    renderer->_propagateUpdate(*_instance);
}

void PooledNodeTopicComposite::returnObj() {
    if (_instance && _factory)
        _factory->returnObj(std::exchange(_instance, nullptr));
    _instance.reset();
}

void PooledNodeTopicComposite::inCamera() {
    if (_props->trigger_in_camera && _instance && _instance->canTrigger(EVENT::UPDATE))
        _props->trigger_in_camera(*_instance);
}

} // namespace veldrane
