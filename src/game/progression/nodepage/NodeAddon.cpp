/*
 * Lights a dot or link from the levels of other nodes. The constructor turns each dependency into
 * an alternative, a set of nodes with the level each must reach; shouldEnable tests these, and
 * checkDependencies puts the matching texture on the sprite. After watchDependencies that check
 * repeats on node changes until cleanup.
 */
#include "game/progression/nodepage/NodeAddon.h"

#include "framework/render/sprites/SpriteRenderable.h"

#include <set>

namespace veldrane {

NodeAddon::NodeAddon(NodeAddonProps addon, Children children)
    : BasicRenderableProxy({}, std::move(children)), page_view_model(std::move(addon.page_view_model)),
      visible(addon.visible) {
    for (const auto& [source, level] : addon.dependencies) {
        if (level == 0) {
            // A backfilled link: the source itself at level 1.
            dependencies[source] = {{source, 1}};
            continue;
        }
        if (!page_view_model)
            continue;
        NodeRequirements requirements = page_view_model->getNodeRequirements(source, level);
        // An empty set would count as met in shouldEnable and keep the add-on lit, so it is left
        // out.
        if (!requirements.empty())
            dependencies[source] = std::move(requirements);
    }
}

bool NodeAddon::shouldEnable() const {
    if (!page_view_model)
        return false;
    for (const auto& [source, requirements] : dependencies) {
        // With one node needing level 1 and another level 2, levels of 1 and 1 fail this
        // alternative, but the next one may still light the add-on.
        bool met = true;
        for (const auto& [uid, level] : requirements)
            met = met && page_view_model->getNodeLevel(uid) >= level;
        if (met)
            return true;
    }
    return false;
}

void NodeAddon::checkDependencies() {
    if (!view || (!visible && !view->isVisible()))
        return;
    view->setShow();
    view->spriteProps().texture = shouldEnable() ? styles.enabled.texture : styles.disabled.texture;
    view->trigger(EVENT::UPDATE);
}

void NodeAddon::show() {
    if (!view)
        return;
    view->setShow();
    view->trigger(EVENT::UPDATE);
}

void NodeAddon::hide() {
    if (!view)
        return;
    view->setHide();
    view->trigger(EVENT::UPDATE);
}

std::vector<std::string> NodeAddon::dependencyUids() const {
    // The set drops repeats, so a uid is registered once even when several alternatives name it.
    std::set<std::string> uids;
    for (const auto& [source, requirements] : dependencies) {
        for (const auto& [uid, level] : requirements)
            uids.insert(uid);
    }
    return {uids.begin(), uids.end()};
}

void NodeAddon::watchDependencies() {
    // The add-on stores the callback itself, so a strong reference inside it would form a cycle
    // and keep the add-on alive.
    const Weak<NodeAddon> self(this);
    _onNodeChange = makeNodeUpdateCallback([self](const Ref<NodeViewModel>&) {
        if (const Ref<NodeAddon> alive = self.lock(); alive && alive->getState() == EVENT::UPDATE)
            alive->checkDependencies();
    });
    if (page_view_model) {
        for (const std::string& uid : dependencyUids())
            page_view_model->registerViewModelUpdate(uid, _onNodeChange);
    }
}

void NodeAddon::cleanup() {
    // Unregistering needs both the page and the dependencies, so it comes before they are cleared.
    if (const NodeUpdateCallback watching = std::exchange(_onNodeChange, nullptr); watching && page_view_model) {
        for (const std::string& uid : dependencyUids())
            page_view_model->unregisterViewModelUpdate(uid, watching);
    }
    page_view_model.reset();
    dependencies.clear();
    view.reset();
    BasicRenderableProxy::cleanup();
}

} // namespace veldrane
