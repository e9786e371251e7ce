/*
 * Keeps one node's topic in step with its view model. After init, a change notice from the page
 * view model spawns a task that triggers UPDATE, and update then fetches the current view model,
 * hands it to the topic and redraws it. The constructor settles the topic and the press target
 * that setupOnCursorPress relies on.
 */
#include "game/progression/nodepage/NodeGroup.h"

#include "framework/core/tasks/TaskScheduler.h"
#include "framework/render/sprites/BasicSpriteSceneNodeRenderable.h"
#include "game/progression/nodepage/AnchoredNodeTopic.h"

namespace veldrane {

NodeGroup::NodeGroup(NodeGroupProps group)
    : BasicRenderableProxy({.world_top = group.world_top, .world_left = group.world_left}),
      node_topic(std::move(group.topic)), uid(std::move(group.uid)), world_top(group.world_top),
      world_left(group.world_left), press_target(std::move(group.press_target)) {
    // A ready topic wins over the factory. The member uid is passed on, since group.uid has
    // already been moved from.
    if (!node_topic && group.topic_factory) {
        node_topic = group.topic_factory->getPlaceholder({.uid = uid,
                                                          .renderer = group.renderer,
                                                          .world_top = world_top.value_or(Vector3f()),
                                                          .world_left = world_left.value_or(Vector3f()),
                                                          .automation_id = group.automation_id});
    }
    if (!press_target)
        press_target = node_topic;
    // Only stored here; init does the registering, once the callback exists.
    view_model_facade = std::move(group.view_model_facade);
}

void NodeGroup::init() {
    BasicRenderableProxy::init();
    if (node_topic)
        addChild(node_topic);
    const Weak<NodeGroup> self = this;
    // The refresh never runs inside the notice itself, and draws the view model that is current when it runs.
    _updateCallback = makeNodeUpdateCallback([self](const Ref<NodeViewModel>&) {
        TaskScheduler::GetInstance().spawn([self] {
            TaskScheduler::GetInstance().yield();
            const Ref<NodeGroup> group = self.lock();
            // The group may have been destroyed or the page closed during the yield.
            if (!group || !group->view_model_facade || group->view_model_facade->closed)
                return;
            group->trigger(EVENT::UPDATE);
        });
    });
    // Taken out of the member first, so updateViewModelFacade sees no earlier facade to unregister
    // from.
    const Ref<NodePageViewModel> facade = std::exchange(view_model_facade, nullptr);
    if (facade)
        updateViewModelFacade(facade);
}

// A null facade detaches the group: the old registration goes, and update then draws nothing.
void NodeGroup::updateViewModelFacade(const Ref<NodePageViewModel>& facade) {
    if (view_model_facade && view_model_facade != facade)
        view_model_facade->unregisterViewModelUpdate(uid, _updateCallback);
    view_model_facade = facade;
    if (view_model_facade)
        view_model_facade->registerViewModelUpdate(uid, _updateCallback);
}

void NodeGroup::setDeferred(bool is_deferred) {
    if (node_topic)
        node_topic->setDeferred(is_deferred);
    BasicRenderableProxy::setDeferred(is_deferred);
}

void NodeGroup::update() {
    if (!node_topic || !view_model_facade)
        return;
    // The topic gets the view model before UPDATE, so that it redraws from the new one. A topic
    // that is no NodeTopicView just gets the trigger.
    auto* topicView = dynamic_cast<NodeTopicView*>(node_topic.get());
    if (topicView)
        topicView->updateViewModel(view_model_facade->getNodeViewModel(uid));
    node_topic->trigger(EVENT::UPDATE);
}

void NodeGroup::setupOnCursorPress(std::function<void()> func) {
    if (auto* sprite = dynamic_cast<BasicSpriteSceneNodeRenderable*>(press_target.get()))
        sprite->setupOnCursorPress(func);
    else if (auto* placeholder = dynamic_cast<PooledNodeTopicComposite*>(press_target.get()))
        placeholder->setupOnCursorPress(func);
    // A label takes the handler besides the press target, so a press on either runs it.
    const Ref<AnchoredNodeTopic> label = node_topic.as<AnchoredNodeTopic>();
    if (!label)
        return;
    label->setDeferredOnclick([func](rml::Event&) {
        if (func)
            func();
    });
    // Tutorial steps find a node's label by its uid.
    label->promiseGetZrObject().next([id = uid](const Ref<Object>& element) {
        if (const Ref<rml::Element> made = element.as<rml::Element>())
            made->SetId(id);
    });
}

void NodeGroup::cleanup() {
    // update checks node_topic, so an UPDATE after this draws nothing.
    press_target.reset();
    node_topic.reset();
    world_top.reset();
    world_left.reset();
    BasicRenderableProxy::cleanup();
}

} // namespace veldrane
