#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "base/math/Color.h"
#include "base/math/Rect.h"
#include "base/math/Transform.h"
#include "platform/scenegraph/graph/Bounds.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldrane::scenegraph {

class Animated;
class Camera;
struct FlatQuad;
class PathMover;
class PrefabComponent;
class RenderQueue;
class Scene;
struct Placement;

/// A place in a scene's tree, and by itself a group. World y points up, and a greater z is nearer.
class Node : public Object {
public:
    explicit Node(std::string name = {});
    ~Node() override;

    const std::string& getName() const { return _details->name; }
    void setName(std::string name) { _details->name = std::move(name); }
    const std::string& getAutomationId() const { return _details->automationId; }
    void setAutomationId(std::string id) { _details->automationId = std::move(id); }

    const Transform& getTransform() const { return _details->transform; }
    const Vector3f& getPosition() const { return getTransform().getTranslation(); }
    const Quaternion& getRotation() const { return getTransform().getRotation(); }
    const Vector3f& getScale() const { return getTransform().getScaling(); }
    void setPosition(const Vector3f& position);
    void setRotation(const Quaternion& rotation);
    void setScale(const Vector3f& scale);
    Matrix4f getWorldMatrix() const;
    Vector3f getWorldPosition() const { return getWorldMatrix().translation(); }
    /// Takes the mover's position whenever it moves; null ends that.
    void follow(const Ref<PathMover>& mover);

    /// Among its siblings, a node with a greater sort order is drawn later.
    double getSortOrder() const { return _sortOrder; }
    void setSortOrder(double order);
    bool isVisible() const { return _visible; }
    void setVisible(bool visible);
    /// Tints this node and all below it.
    const ColorB& getColor() const { return _color; }
    void setColor(const ColorB& color);

    Node* getParent() const { return _parent; }
    const std::vector<Ref<Node>>& getChildren() const { return _children; }
    /// Takes the child from any other parent. One that is here already keeps its place.
    void addChild(Ref<Node> child);
    /// Does nothing for a node that is not a child of this one.
    void removeChild(Ref<Node> child);
    void removeAllChildren();
    void removeFromParent();
    Ref<Node> getChildByName(std::string_view name) const { return findNamedSubNode(name, false); }
    /// A child is preferred to what lies deeper.
    Ref<Node> findNamedSubNode(std::string_view name, bool recursive = true) const;
    Ref<Node> findByAutomationId(std::string_view id);
    /// The scene in one of whose layers this hangs.
    virtual Ref<Scene> getScene() const;
    /// Set on the top node of a prefab instance.
    const Ref<PrefabComponent>& getPrefabComponent() const { return _details->prefabComponent; }

    /// Whether the window point lies on what this node and those below it show.
    bool hitTest(const Camera& camera, PointF windowPoint) const;
    /// The box around that, in window coordinates.
    std::optional<RectF> getScreenRect(const Camera& camera) const;
    /// In window coordinates.
    PointF getScreenPosition(const Camera& camera) const;
    /// In document coordinates, through the camera of the node's scene; nothing outside a scene.
    std::optional<PointF> getDocumentPosition() const;

    /// The engine never clicks by itself: a scene tests its nodes and then calls `click`.
    void click();

    /// Whether some draw has shown the node in this frame or the one before. A looping animation that is out of view
    /// may skip posing it.
    bool wasDrawnRecently() const;
    /// Wakes `animated`, whose owner is `owner`, the next time a draw shows this node.
    void wakeWhenDrawn(const Object* owner, Animated& animated) const;

protected:
    /// Adds what this node and those below it show.
    void collect(RenderQueue& queue, const Placement& parent) const;
    /// To be called whenever `contentBounds` changes.
    void invalidateBounds();

private:
    friend class PrefabPrototype;

    virtual void collectContent(RenderQueue&, const Placement&) const {}
    virtual Bounds contentBounds() const { return {}; }
    /// Describes what this node shows by itself as one plain quad, placed by `local`, where it is no more than that.
    virtual bool flattenContent(const Matrix4f& /*local*/, FlatQuad& /*flat*/) const { return false; }

    void collectChildren(RenderQueue& queue, const Placement& placement) const;
    void collectForQuery(RenderQueue& queue, const Camera& camera) const;
    void refreshChildBounds() const;
    Bounds boundsInParent() const;
    /// Has the parent take this node's record and bounds again before it next draws.
    void markStale();

    struct ChildRecord;
    ChildRecord recordInParent() const;

    /// What changes and queries read, apart from what a draw does.
    struct Details {
        Transform transform;
        std::string name;
        std::string automationId;
        Ref<PrefabComponent> prefabComponent;
        Connection following;
        /// What the next draw that shows the node wakes, each with its owner.
        std::vector<std::pair<Weak<const Object>, Animated*>> wakes;
    };

    void setLocalMatrix();
    void wakeForDraw() const;

    // What a draw reads of every node it passes, first and together, so that walking many nodes keeps little of them
    // in the cache: the flags, the tint, the order among siblings, the children and the transform's matrix.
    bool _visible = true;
    /// Whether this stands in the parent's `_staleChildren`.
    mutable bool _boundsStale = false;
    /// Whether a draw that shows this node wakes an animation that rests while out of view.
    mutable bool _wakesWhenDrawn = false;
    ColorB _color{255, 255, 255};
    double _sortOrder = 0;
    /// The animator's frame of the last draw that showed this node.
    mutable std::uint64_t _drawnInFrame = 0;
    std::vector<Ref<Node>> _children;
    Matrix4f _local;

    /// One for each child, so that those out of view are passed over without being touched.
    mutable std::vector<Bounds> _childBounds;
    /// One for each child, with what a draw reads of it, so that a plain sprite is drawn without being touched.
    mutable std::vector<ChildRecord> _childRecords;
    mutable std::vector<const Node*> _staleChildren;
    /// Cleared by the parent when it lets go.
    Node* _parent = nullptr;
    std::uint32_t _indexInParent = 0;
    std::unique_ptr<Details> _details;

public:
    /// Kept behind what a draw reads.
    Signal<> onClick;
};

} // namespace veldrane::scenegraph
