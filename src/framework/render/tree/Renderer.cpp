/*
 * Drives a tree of renderables through their events by traversing it. Loading goes from parents to
 * children, a separate pass then updates them, and unloading goes from children to parents. A step
 * that returns false stops its traversal. Once _cleanedUp is set, by cleanup or by unloading the
 * root, the load calls do nothing.
 */
#include "framework/render/tree/Renderer.h"

#include "base/Log.h"
#include "framework/core/tasks/TaskScheduler.h"

namespace veldrane {

namespace {

using enum BasicRenderable::EVENT;

/// A visitor that passes over nodes which are no renderables.
template <class F> auto onRenderables(F visit) {
    // Answering true for a plain node lets the traversal go on to the nodes below and after it.
    return [visit](InheritableNode& node) {
        auto* renderable = dynamic_cast<BasicRenderable*>(&node);
        return !renderable || visit(*renderable);
    };
}

} // namespace

bool Renderer::initialize() {
    if (_cleanedUp)
        return false;
    // The local reference keeps the root alive should a handler clean up the renderer, which
    // resets _root.
    if (const Ref<BasicRenderable> root = _root) {
        _propagateLoad(*root);
        _propagateUpdate(*root);
    }
    return true;
}

void Renderer::cleanup() {
    const Ref<Renderer> self = this;
    const Ref<BasicRenderable> root = _root;
    if (!_cleanedUp)
        unload(root);
    _cleanedUp = true;
    _root.reset();
}

bool Renderer::yieldControl() {
    const Ref<Renderer> self = this;
    // A cleanup may happen during the wait, so the flag is read after it, and self keeps the
    // renderer alive until then.
    TaskScheduler::GetInstance().waitIf(_async, _asyncWait);
    return _cleanedUp;
}

Ref<BasicRenderable> Renderer::find(const std::string& id) const {
    if (id == ID::ROOT)
        return _root;
    if (!_root) {
        log::error("root is not setup or has been cleaned up");
        return nullptr;
    }
    // The search starts below the root, so the root answers to ID::ROOT and not to its own id.
    const auto found = _root->getChildById(id).as<BasicRenderable>();
    if (!found)
        log::error("cannot find renderable(%s)", id);
    return found;
}

void Renderer::load(const Ref<BasicRenderable>& parent, const Ref<InheritableNode>& child,
                    const std::string& child_id_override) {
    if (_cleanedUp || !parent || !child)
        return;
    if (!parent->addChild(child, child_id_override))
        return log::error("failed to add child");
    _propagateLoad(*child);
    _propagateUpdate(*child);
}

void Renderer::loadById(const std::string& parentId, const Ref<InheritableNode>& child,
                        const std::string& child_id_override) {
    if (!_cleanedUp)
        load(find(parentId), child, child_id_override);
}

void Renderer::loadAll(const std::string& parentId, const InheritableNode::Children& children) {
    if (_cleanedUp)
        return;
    const Ref<BasicRenderable> parent = find(parentId);
    // A child that cannot be added is logged, and the rest still load.
    for (const InheritableNode::Child& child : children)
        load(parent, child.node, child.id);
}

void Renderer::unload(const Ref<BasicRenderable>& child) {
    // A node that has already left the tree is skipped, so unloading it again does nothing.
    if (child && (child == _root || child->hasParent()))
        child->postorderTraverse(onRenderables([this](BasicRenderable& node) { return unloadOne(node); }));
}

void Renderer::_propagateLoad(InheritableNode& target) {
    target.preorderTraverse(onRenderables([this](BasicRenderable& node) { return loadOne(node); }));
}

void Renderer::_propagateUpdate(InheritableNode& target) {
    target.preorderTraverse(onRenderables([](BasicRenderable& node) { return node.trigger(UPDATE); }));
}

bool Renderer::loadOne(BasicRenderable& renderable) {
    if (_cleanedUp)
        return false;
    onRenderableRegister(renderable);
    if (!renderable.trigger(INITIALIZE, this))
        return false;
    // Bound before LOAD is triggered, so that the hook hears of it.
    renderable.bindEvent(LOAD, guard([this](BasicRenderable& loaded) { onRenderableLoad(loaded); }));
    return renderable.trigger(LOAD);
}

bool Renderer::unloadOne(BasicRenderable& renderable) {
    // Fetched first, since InheritableNode::cleanup drops the link to the parent.
    const Ref<InheritableNode> parent = renderable.getParent();
    renderable.abandonDeferred();
    // UNLOAD is left out for a renderable that can already take CLEANUP.
    if (!renderable.canTrigger(CLEANUP) && !renderable.trigger(UNLOAD))
        return false;
    onRenderableUnload(renderable);
    if (!renderable.trigger(CLEANUP))
        return false;
    if (_root.get() == &renderable)
        _cleanedUp = true;
    if (parent && !parent->removeChild(&renderable))
        log::error("failed to remove child");
    return true;
}

} // namespace veldrane
