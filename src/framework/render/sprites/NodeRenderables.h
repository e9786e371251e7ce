/*
 * Declares renderables that turn plain property structs into scene nodes: a layer, a group, a
 * composite and a text. The constructors only store the values, and the node is made at
 * INITIALIZE. A layer's values are read just then, while the others copy their changeable fields
 * to the node again at each UPDATE.
 */
#pragma once

#include "framework/render/sprites/BasicSpriteSceneNodeRenderable.h"
#include "framework/render/sprites/SpriteUtils.h"
#include "platform/gfx/Primitives.h"

namespace veldrane {

struct LayerProps {
    std::string id = {};
    int index = 0;
    // With the two default factors, a source of alpha 0.25 adds a quarter of its colour to three
    // quarters of what lies beneath.
    gfx::BlendFactor source_factor = gfx::BlendFactor::SourceAlpha;
    gfx::BlendFactor dest_factor = gfx::BlendFactor::OneMinusSourceAlpha;
};

/// A layer of the scene that is drawn back to front along z.
class SpriteSceneLayerRenderable : public BasicSpriteSceneNodeRenderable {
public:
    // The base is initialised before `_layer`, so `layer.id` is copied before `layer` is moved
    // from.
    explicit SpriteSceneLayerRenderable(LayerProps layer = {}, Children children = {})
        : BasicSpriteSceneNodeRenderable({.id = layer.id}, std::move(children)), _layer(std::move(layer)) {}

    void initialize(Renderer* renderer) override;

private:
    LayerProps _layer;
};

struct NodeProps {
    std::string id = {};
    std::string automation_id = {};
    // These two only decide whether the node counts as in view, and `world_center` places it.
    std::optional<Vector3f> world_top = {};
    std::optional<Vector3f> world_left = {};
    Vector3f world_center = {};
    double sort_order = 0;
    bool visible = true;
    std::function<void()> on_cursor_press = {};
};

/// A group, whose children are placed relative to it. A change of its fields shows at the next UPDATE.
class SpriteSceneNodeRenderable : public BasicSpriteSceneNodeRenderable {
public:
    explicit SpriteSceneNodeRenderable(const NodeProps& node = {}, Children children = {})
        : BasicSpriteSceneNodeRenderable(RenderableProps::Of(node), std::move(children), node.on_cursor_press),
          world_center(node.world_center), sort_order(node.sort_order), visible(node.visible) {}

    void initialize(Renderer* renderer) override;
    void update() override;

    Vector3f world_center;
    double sort_order;
    bool visible;

protected:
    // Called by `initialize`. An override must return the kind of node that its class's `update`
    // asks for.
    virtual Ref<scenegraph::Node> createNode();
};

class CompositeSpriteRenderable : public SpriteSceneNodeRenderable {
public:
    CompositeSpriteRenderable(std::string reference, const NodeProps& node)
        : SpriteSceneNodeRenderable(node), reference(std::move(reference)) {}

    void setHide() { visible = false; }
    void setShow() { visible = true; }

    bool validateChildType(const InheritableNode&) const override { return false; }
    void update() override;

    /// The composite's file.
    std::string reference;

private:
    Ref<scenegraph::Node> createNode() override;
};

struct TextProps {
    std::string text = {};
    Font font = Font::Get("FreeSans.otf", "xx-small");
    gfx::TextAlign h_align = gfx::TextAlign::Center;
    scenegraph::VerticalAlign v_align = scenegraph::VerticalAlign::Center;
    // The box as it appears on the node's parent, before `aa_factor_dimension` is applied.
    std::optional<SizeF> dimensions = {};
    std::optional<ColorB> color = {};
};

/// Text that is laid out at twice its size and drawn at half. Font, alignment and dimensions are fixed at INITIALIZE.
class TextNodeRenderable : public SpriteSceneNodeRenderable, public TextProps {
public:
    // Multiplies the box and divides the node's scale. Both must use the same factor, or the box
    // changes its size on screen.
    static constexpr double aa_factor_dimension = 2;

    TextNodeRenderable(TextProps label, const NodeProps& node, Children children = {})
        : SpriteSceneNodeRenderable(node, std::move(children)), TextProps(std::move(label)) {}

    // Read when the node is made, so an override that returns something else later has no effect
    // on it.
    virtual std::optional<SizeF> getDimensions() const { return dimensions; }
    void update() override;

private:
    Ref<scenegraph::Node> createNode() override;
};

} // namespace veldrane
