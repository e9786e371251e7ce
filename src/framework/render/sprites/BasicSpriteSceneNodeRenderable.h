#pragma once

#include "framework/render/tree/InteractiveService.h"

namespace veldrane {

namespace scenegraph {
class Node;
}

/// A renderable whose engine object is a scene node. A kind makes the node in `initialize` and then calls this one.
class BasicSpriteSceneNodeRenderable : public BasicRenderable, public CursorInteractive {
public:
    using PressCallback = std::function<void()>;

    /// A callback given here hears presses on the scene only after `enableCursorInteractive`.
    explicit BasicSpriteSceneNodeRenderable(RenderableProps props = {}, Children children = {},
                                            PressCallback on_cursor_press = {})
        : BasicRenderable(std::move(props), std::move(children)), _onCursorPress(std::move(on_cursor_press)) {}

    /// Empty before INITIALIZE and after CLEANUP.
    Ref<scenegraph::Node> getNode() const;

    bool validateChildType(const InheritableNode& child) const override;
    void initialize(Renderer* renderer) override;
    void load() override { attachToAncestor(); }
    void unload() override { detachFromAncestor(); }
    void cleanup() override;
    void loadNode(BasicRenderable& renderable) override;
    void unloadNode(BasicRenderable& renderable) override;

    /// Also enables presses, or without a callback disables them.
    void setupOnCursorPress(PressCallback func);
    void disableCursorInteractive() override { _interactive = false; }
    void enableCursorInteractive() override { _interactive = true; }
    bool isCursorInteractiveEnabled() const override { return _interactive; }
    bool hitTest(const scenegraph::Camera& camera, PointF window_position) const override;
    void onCursorPress() override;
    virtual void onClick();

private:
    PressCallback _onCursorPress;
    bool _interactive = false;
    Connection _clicks;
};

} // namespace veldrane
