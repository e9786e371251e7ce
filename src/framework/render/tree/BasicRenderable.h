#pragma once

#include "base/Signal.h"
#include "base/math/Vector.h"
#include "framework/data/Listener.h"
#include "framework/render/tree/InheritableNode.h"

#include <array>
#include <optional>

namespace veldrane {

class Renderer;

/// What every renderable can be given. The properties of the other kinds begin with the same fields.
struct RenderableProps {
    template <class Props> static RenderableProps Of(const Props& props) {
        return {props.id, props.automation_id, props.world_top, props.world_left};
    }

    std::string id = {};
    std::string automation_id = {};
    /// The camera layout counts a renderable as in view when `world_left` is, or else `world_top`, or else always.
    std::optional<Vector3f> world_top = {};
    std::optional<Vector3f> world_left = {};
};

/// A node that goes through the render states, each entered by the event of its name and in their order; UPDATE may
/// repeat. While it is deferred, its events are queued. See docs/rendering.md.
class BasicRenderable : public InheritableNode {
public:
    enum class EVENT { CONSTRUCT, INITIALIZE, LOAD, UPDATE, UNLOAD, CLEANUP };

    explicit BasicRenderable(RenderableProps props = {}, Children children = {})
        : InheritableNode(props.id, std::move(children)), props(std::move(props)) {}

    virtual void setWorldTop(std::optional<Vector3f> world_top) { props.world_top = world_top; }
    void setWorldLeft(std::optional<Vector3f> world_left) { props.world_left = world_left; }
    virtual std::optional<Vector3f> getWorldTop() const { return props.world_top; }
    std::optional<Vector3f> getWorldLeft() const { return props.world_left; }

    EVENT getState() const { return _state; }
    bool canTrigger(EVENT event) const;
    /// Runs the renderable's own step and then the bound actions. False when the state does not allow the event.
    bool trigger(EVENT event, Renderer* renderer = nullptr);
    /// The action takes the renderable or nothing, and stays until the cleanup.
    void bindEvent(EVENT event, Listener<BasicRenderable&> action);

    bool isDeferred() const { return _deferred; }
    virtual void setDeferred(bool is_deferred) { _deferred = is_deferred; }
    /// Replays the queued events, yielding after each, so it must run in a task. A paused renderer defers the rest.
    void triggerDeferred(const Renderer& renderer);
    /// Drops the queued events of a renderable that is to go, and leaves it where it accepts UNLOAD, or CLEANUP if it
    /// was never loaded.
    void abandonDeferred();

    /// Makes the engine object. The renderer is null for a pooled instance.
    virtual void initialize(Renderer* /*renderer*/) {}
    virtual void load() {}
    virtual void update() {}
    virtual void unload() {}
    void cleanup() override;

    /// A renderable that has an engine object takes those of its descendants in and out through these.
    virtual void loadNode(BasicRenderable& /*renderable*/) {}
    virtual void unloadNode(BasicRenderable& /*renderable*/) {}

    RenderableProps props;

protected:
    /// Runs as soon as there is an engine object, which is now if there is one.
    template <class T, class F> void whenReady(F action) {
        promiseGetZrObject().next([action = std::move(action)](const Ref<Object>& object) { action(*object.as<T>()); });
    }

    /// Both go to the nearest ancestor that is no proxy. The first waits for it and for its engine object.
    void attachToAncestor();
    void detachFromAncestor();

private:
    struct QueuedEvent {
        EVENT event;
        Weak<Renderer> renderer;
    };

    void runStep(EVENT event, Renderer* renderer);

    EVENT _state = EVENT::CONSTRUCT;
    bool _deferred = false;
    std::vector<QueuedEvent> _queued;
    std::array<Signal<BasicRenderable&>, 6> _actions;
    Weak<BasicRenderable> _attachedTo;
    Lifetime _attaching;
};

/// Groups renderables, whose engine objects hang under that of its nearest ancestor.
class BasicRenderableProxy : public BasicRenderable {
public:
    using BasicRenderable::BasicRenderable;

    bool isProxy() const final { return true; }
};

class Showable {
public:
    virtual ~Showable() = default;

    virtual void setVisible(bool visible) = 0;
};

} // namespace veldrane
