/*
 * Turns the description of a prefab node into a function that builds the node. Reading and
 * building are separate phases: the readers take their values out of the data at once and capture
 * them by value, and running the recipe later uses those copies alone. readContent() picks the
 * kind of node, and readNodeRecipe() wraps it with the common properties and the recipes of the
 * children. Running one recipe many times gives separate nodes.
 */
#include "platform/scenegraph/prefab/NodeRecipe.h"

#include "platform/scenegraph/Scene.h"
#include "platform/scenegraph/assets/AssetData.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/mesh/AnimatedMeshActor.h"
#include "platform/scenegraph/particles/ParticleContext.h"

namespace veldrane::scenegraph {

namespace {

/// Runs an effect in its own space.
class EffectNode final : public Node {
public:
    // The context comes from a member initializer, so it exists before this body runs. If the
    // effect cannot be had, the handle of -1 is ignored and the node shows no particles.
    explicit EffectNode(std::string_view effect) { _particles->createEmitter(effect); }

private:
    void collectContent(RenderQueue& queue, const Placement& placement) const override {
        _particles->collect(queue, placement);
    }
    Bounds contentBounds() const override { return Bounds::Everything(); }

    Ref<ParticleContext> _particles = make<ParticleContext>();
};

/// Carries the camera of whichever scene it hangs in.
class CameraNode final : public Node, private Animated {
public:
    explicit CameraNode(double fieldOfView) : _fieldOfView(fieldOfView) { wake(this); }

private:
    static constexpr double kNearPlane = 1;
    static constexpr double kFarPlane = 25000;

    // Looks the scene up on each step, so the node may be built before it hangs in one and may
    // move to another. Returning true keeps it awake even while it has no scene.
    bool advance(double) override {
        if (const Ref<Scene> scene = getScene()) {
            const Matrix4f world = getWorldMatrix();
            scene->getCamera()->setPerspective(_fieldOfView, {}, kNearPlane, kFarPlane);
            // The view runs along the node's negative z axis: unrotated at (0, 0, 10), it looks
            // towards (0, 0, 9).
            scene->getCamera()->lookAt(world.translation(), world.translation() - world.zAxis(), world.yAxis());
        }
        return true;
    }

    double _fieldOfView;
};

NodeRecipe readSprite(const AssetData& data) {
    return [texture = data["texture"].text(""), animation = data["animation"].text(""), size = data["size"].size(),
            billboard = data["billboard"].flag(false)] {
        Ref<Sprite> sprite = make<Sprite>(texture);
        // An animation replaces the sprite made from the texture. The size is applied afterwards,
        // so that it reaches whichever sprite is used.
        if (!animation.empty()) {
            const auto animated = make<AnimatedSprite>();
            animated->addAnimation(animation, animation);
            animated->play();
            sprite = animated;
        }
        if (size)
            sprite->setDimensions(*size);
        const auto node = make<SpriteNode>(sprite);
        if (billboard)
            node->setBillboard(Billboard{});
        return node;
    };
}

NodeRecipe readText(const AssetData& data) {
    using enum gfx::TextAlign;
    // The array and the list of names must keep the same order, since the choice is an index:
    // "left" is 1 and picks `Left`.
    const gfx::TextAlign align = std::array{Center, Left, Right}[data["align"].choice({"center", "left", "right"})];
    return [text = data["text"].text(), font = data["font"].text(""), fontSize = data["fontSize"].positive(16),
            size = data["size"].size(), align] {
        const auto node = make<TextNode>(text, align, VerticalAlign::Center, size);
        node->setFont(font, fontSize);
        return node;
    };
}

NodeRecipe readMesh(const AssetData& data) {
    return [model = data["mesh"].text(), skeleton = data["skeleton"].text("")] {
        const auto actor = make<AnimatedMeshActor>("", model);
        actor->playSkeleton(skeleton);
        return actor;
    };
}

/// The field that a node has says what kind it is.
NodeRecipe readContent(const AssetData& data) {
    // The order of the tests matters. A text may also have a size, so it must be recognised before
    // the last test takes a size as the sign of a sprite.
    if (data.has("text"))
        return readText(data);
    if (data.has("mesh"))
        return readMesh(data);
    if (data.has("composite"))
        return [file = data["composite"].text()] { return make<SpriteNode>(make<CompositeSprite>(file)); };
    if (data.has("effect"))
        return [file = data["effect"].text()] { return make<EffectNode>(file); };
    if (data.has("fieldOfView"))
        return [degrees = data["fieldOfView"].positive()] { return make<CameraNode>(degrees); };
    if (data.has("texture") || data.has("animation") || data.has("size"))
        return readSprite(data);
    // A node without content of its own still carries a transform and can group children.
    return [] { return make<Node>(); };
}

} // namespace

NodeRecipe readNodeRecipe(const AssetData& data) {
    std::vector<NodeRecipe> children;
    // Descends through the whole tree now, so the children's descriptions are read before any node
    // is made.
    for (const AssetData& child : data["children"].items())
        children.push_back(readNodeRecipe(child));

    return [content = readContent(data), children = std::move(children), name = data["name"].text(""),
            position = data["position"].vector(), rotation = rotationFromDegrees(data["rotation"].vector()),
            scale = data["scale"].vector({1, 1, 1}), color = data["color"].color(),
            sortOrder = data["sortOrder"].number(0), visible = data["visible"].flag(true)] {
        // The content recipe makes a fresh node of the right kind; the properties common to all
        // kinds are then set on it.
        const Ref<Node> node = content();
        node->setName(name);
        node->setPosition(position);
        node->setRotation(rotation);
        node->setScale(scale);
        node->setColor(color);
        node->setSortOrder(sortOrder);
        node->setVisible(visible);
        // Children are built anew on each run and added in the order of the description.
        for (const NodeRecipe& child : children)
            node->addChild(child());
        return node;
    };
}

} // namespace veldrane::scenegraph
