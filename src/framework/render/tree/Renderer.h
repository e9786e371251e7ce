#pragma once

#include "framework/render/tree/BasicRenderable.h"

namespace veldrane {

/// Owns a tree of renderables and takes them through their states. Once cleaned up, it loads nothing.
class Renderer : public Object {
public:
    struct ID {
        /// Stands for the root in lookups; no renderable's id has this form.
        static constexpr const char* ROOT = "<root>";
    };

    /// With `async`, `yieldControl` waits for `async_wait_ts` seconds.
    explicit Renderer(Ref<BasicRenderable> root = {}, bool async = false, double async_wait_ts = 0)
        : _root(std::move(root)), _async(async), _asyncWait(async_wait_ts) {}

    /// Loads and updates the root's tree. False once cleaned up.
    bool initialize();
    /// Unloads the whole tree.
    virtual void cleanup();
    bool isCleanedUp() const { return _cleanedUp; }

    /// Deferred renderables stay so while it is paused.
    void setPaused(bool paused) { _paused = paused; }
    bool isPaused() const { return _paused; }
    /// For a task that builds a large tree. Returns whether the renderer is cleaned up afterwards.
    bool yieldControl();

    /// Logs an error for an id that nothing has.
    template <class T = BasicRenderable> Ref<T> getById(const std::string& id) const { return find(id).as<T>(); }

    /// These add renderables to the tree, and then load and update them.
    void load(const Ref<BasicRenderable>& parent, const Ref<InheritableNode>& child,
              const std::string& child_id_override = {});
    void loadById(const std::string& parentId, const Ref<InheritableNode>& child,
                  const std::string& child_id_override = {});
    void loadAll(const std::string& parentId, const InheritableNode::Children& children);
    /// Unloads, cleans up and removes the subtree.
    void unload(const Ref<BasicRenderable>& child);

    /// For a subtree that is linked by other means than `load`.
    void _propagateLoad(InheritableNode& target);
    void _propagateUpdate(InheritableNode& target);

protected:
    /// Before its INITIALIZE, after its LOAD and after its UNLOAD.
    virtual void onRenderableRegister(BasicRenderable& /*renderable*/) {}
    virtual void onRenderableLoad(BasicRenderable& /*renderable*/) {}
    virtual void onRenderableUnload(BasicRenderable& /*renderable*/) {}

    Ref<BasicRenderable> _root;

private:
    Ref<BasicRenderable> find(const std::string& id) const;
    bool loadOne(BasicRenderable& renderable);
    bool unloadOne(BasicRenderable& renderable);

    bool _async;
    double _asyncWait;
    bool _paused = false;
    bool _cleanedUp = false;
};

} // namespace veldrane
