/*
 * Makes the nodes for layers, groups, composites and text, and for all but layers copies the
 * fields to them at UPDATE. The group's `initialize` calls the virtual `createNode`, so a derived
 * kind picks its node there and leaves the rest to the base. A derived `update` sets its own
 * content and then calls the group's for position, order and visibility.
 */
#include "framework/render/sprites/NodeRenderables.h"

#include "platform/scenegraph/graph/CompositeSprite.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"

namespace veldrane {

using scenegraph::Node;

void SpriteSceneLayerRenderable::initialize(Renderer* renderer) {
    // Set before the base call, which looks the node up to connect its clicks.
    setZrObject(make<scenegraph::Layer>(scenegraph::LayerOptions{.sortMode = scenegraph::SortMode::BackToFrontZ,
                                                                 .order = _layer.index,
                                                                 .blend = {_layer.source_factor, _layer.dest_factor}}));
    BasicSpriteSceneNodeRenderable::initialize(renderer);
}

Ref<Node> SpriteSceneNodeRenderable::createNode() {
    return make<Node>();
}

void SpriteSceneNodeRenderable::initialize(Renderer* renderer) {
    setZrObject(createNode());
    BasicSpriteSceneNodeRenderable::initialize(renderer);
}

void SpriteSceneNodeRenderable::update() {
    if (const Ref<Node> node = getNode()) {
        node->setPosition(world_center);
        node->setSortOrder(sort_order);
        node->setVisible(visible);
    }
}

Ref<Node> CompositeSpriteRenderable::createNode() {
    return make<scenegraph::SpriteNode>(make<scenegraph::CompositeSprite>());
}

void CompositeSpriteRenderable::update() {
    // An empty reference leaves the composite as it was.
    if (const auto node = getZrObject<scenegraph::SpriteNode>(); node && !reference.empty())
        node->getSprite<scenegraph::CompositeSprite>()->setReference(reference);
    SpriteSceneNodeRenderable::update();
}

Ref<Node> TextNodeRenderable::createNode() {
    std::optional<SizeF> box = getDimensions();
    // A box of 100 by 40 is laid out as 200 by 80, and the node's scale of 0.5 brings it back to
    // 100 by 40.
    if (box)
        box = *box * aa_factor_dimension;
    const auto node = ZRTextNode::Create(font, text, h_align, v_align, box);
    node->setScale({1 / aa_factor_dimension, 1 / aa_factor_dimension, 1});
    return node;
}

void TextNodeRenderable::update() {
    if (const auto node = getZrObject<scenegraph::TextNode>()) {
        node->setText(text);
        // Without a colour the node keeps the one it has.
        node->setColor(color.value_or(node->getColor()));
    }
    SpriteSceneNodeRenderable::update();
}

} // namespace veldrane
