/*
 * Keeps a tree of nodes together with what each parent remembers of its children, so that a draw
 * can pass over or draw many of them without touching them. Changes go up: a changed node enters
 * its parent's `_staleChildren`. Draws go down: `collect` adds a node's content, refreshes the
 * stale children, culls them by their boxes, sorts the rest and either visits them or adds their
 * flat quad directly. Queries such as `hitTest` make the same walk into a queue of their own that
 * does not cull. `_children`, `_childBounds` and `_childRecords` run in parallel, indexed by
 * `_indexInParent`.
 */
#include "platform/scenegraph/graph/Node.h"

#include "base/Errors.h"
#include "base/Sort.h"
#include "platform/gfx/Window.h"
#include "platform/scenegraph/Animator.h"
#include "platform/scenegraph/Scene.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/RenderQueue.h"
#include "platform/scenegraph/map/PathMover.h"

#include <algorithm>

namespace veldrane::scenegraph {

namespace {

constexpr ColorB kUntinted{255, 255, 255};

} // namespace

// A copy, so a new sort order or changed flat content takes effect only when the parent takes the
// record again.
struct Node::ChildRecord {
    const Node* node = nullptr;
    double sortOrder = 0;
    ColorB color;
    /// Whether `flat` holds all that the child shows.
    bool isFlat = false;
    FlatQuad flat;
};

Node::Node(std::string name) : _details(std::make_unique<Details>()) {
    _details->name = std::move(name);
}

// Children may outlive this node through references held elsewhere, and would be left with a
// dangling `_parent`.
Node::~Node() {
    for (const Ref<Node>& child : _children)
        child->_parent = nullptr;
}

void Node::setPosition(const Vector3f& position) {
    _details->transform.setTranslation(position);
    setLocalMatrix();
}

void Node::setRotation(const Quaternion& rotation) {
    _details->transform.setRotation(rotation);
    setLocalMatrix();
}

void Node::setScale(const Vector3f& scale) {
    _details->transform.setScaling(scale);
    setLocalMatrix();
}

// Draws read `_local` and not the transform, so a setter of the transform has to end here.
void Node::setLocalMatrix() {
    _local = _details->transform.getTransformMatrix();
    invalidateBounds();
}

void Node::setSortOrder(double order) {
    if (std::exchange(_sortOrder, order) != order)
        markStale();
}

void Node::setColor(const ColorB& color) {
    if (std::exchange(_color, color) != color)
        markStale();
}

void Node::setVisible(bool visible) {
    if (std::exchange(_visible, visible) != visible)
        invalidateBounds();
}

// Computed anew at each call, from this node up to the root. Vectors are rows here, so the nearest
// matrix stands first.
Matrix4f Node::getWorldMatrix() const {
    Matrix4f world = _local;
    for (const Node* ancestor = _parent; ancestor; ancestor = ancestor->_parent)
        world = world * ancestor->_local;
    return world;
}

void Node::follow(const Ref<PathMover>& mover) {
    _details->following.disconnect();
    if (mover)
        _details->following = mover->onMoved.connect([this](const Vector3f& position) { setPosition(position); });
}

void Node::addChild(Ref<Node> child) {
    if (child->_parent == this)
        return;
    // Checked before the child leaves its old parent, so a refused call changes nothing. The walk
    // begins at this node, which also refuses a node as its own child.
    for (const Node* ancestor = this; ancestor; ancestor = ancestor->_parent)
        if (child == ancestor)
            throw ScriptError("a scene node cannot be added below itself");

    child->removeFromParent();
    child->_parent = this;
    child->_indexInParent = static_cast<std::uint32_t>(_children.size());
    // The flag may be left over from an earlier parent, and `invalidateBounds` would then stop at
    // once without entering the child in the new list.
    child->_boundsStale = false;
    _children.push_back(child);
    _childBounds.emplace_back();
    _childRecords.emplace_back();
    child->invalidateBounds();
}

// The reference is taken by value, so the child lives to the end of the call even if `_children`
// held the last other one.
void Node::removeChild(Ref<Node> child) {
    if (!child || child->_parent != this)
        return;
    // The stale list holds plain pointers, and a later refresh would write through the child's old
    // index into a slot that is no longer its own.
    if (child->_boundsStale)
        std::erase(_staleChildren, child.get());
    _children.erase(_children.begin() + child->_indexInParent);
    _childBounds.erase(_childBounds.begin() + child->_indexInParent);
    _childRecords.erase(_childRecords.begin() + child->_indexInParent);
    // The later children move down by one: when the second of three goes, the last changes from
    // index 2 to 1.
    for (std::uint32_t index = child->_indexInParent; index < _children.size(); ++index)
        _children[index]->_indexInParent = index;
    child->_parent = nullptr;
    invalidateBounds();
}

void Node::removeAllChildren() {
    _childBounds.clear();
    _childRecords.clear();
    _staleChildren.clear();
    invalidateBounds();
    // The children are moved out first, so that whatever their release sets off finds this node
    // already without any.
    for (const Ref<Node>& child : std::exchange(_children, {}))
        child->_parent = nullptr;
}

void Node::removeFromParent() {
    if (_parent)
        _parent->removeChild(this);
}

Ref<Node> Node::findNamedSubNode(std::string_view name, bool recursive) const {
    for (const Ref<Node>& child : _children)
        if (child->getName() == name)
            return child;
    if (!recursive)
        return {};
    // Only the direct children of one node are compared before going deeper. If the first child
    // holds a match two levels down, that is found before a match directly under the second child.
    for (const Ref<Node>& child : _children)
        if (Ref<Node> found = child->findNamedSubNode(name))
            return found;
    return {};
}

Ref<Node> Node::findByAutomationId(std::string_view id) {
    if (getAutomationId() == id)
        return this;
    for (const Ref<Node>& child : _children)
        if (Ref<Node> found = child->findByAutomationId(id))
            return found;
    return {};
}

Ref<Scene> Node::getScene() const {
    return _parent ? _parent->getScene() : nullptr;
}

bool Node::hitTest(const Camera& camera, PointF windowPoint) const {
    // `collect` looks at the visibility of this node and those below it, but not at that of its
    // ancestors.
    for (const Node* ancestor = _parent; ancestor; ancestor = ancestor->_parent)
        if (!ancestor->_visible)
            return false;
    RenderQueue queue;
    collectForQuery(queue, camera);
    return queue.contains(gfx::Window::GetInstance().windowToDevice(windowPoint));
}

std::optional<RectF> Node::getScreenRect(const Camera& camera) const {
    RenderQueue queue;
    collectForQuery(queue, camera);
    std::optional<RectF> rect = queue.extent();
    if (rect)
        rect->pos = gfx::Window::GetInstance().deviceToWindow({rect->left(), rect->bottom()});
    return rect;
}

PointF Node::getScreenPosition(const Camera& camera) const {
    return camera.worldToWindow(getWorldPosition());
}

std::optional<PointF> Node::getDocumentPosition() const {
    const Ref<Scene> scene = getScene();
    if (!scene)
        return {};
    return scene->getCamera()->worldToDocument(getWorldPosition());
}

void Node::click() {
    // A handler may drop the last other reference to this node while the signal is still being
    // emitted.
    const Ref<Node> alive = this;
    onClick.emit();
}

// The walk starts at this node, so the ancestors' transforms are supplied here. Without culling
// the queue's frame stays 0, and `collect` does not count the query as a draw.
void Node::collectForQuery(RenderQueue& queue, const Camera& camera) const {
    queue.begin(camera, gfx::Window::GetInstance().getFrame().size, {.culling = false});
    collect(queue, {_parent ? _parent->getWorldMatrix() : Matrix4f()});
}

void Node::collect(RenderQueue& queue, const Placement& parent) const {
    if (!_visible)
        return;
    if (queue.frame() > 0)
        _drawnInFrame = queue.frame();
    if (_wakesWhenDrawn)
        wakeForDraw();
    // Used after the wake, so that a pose set by waking is drawn in the same frame.
    const Matrix4f& local = _local;
    const Placement placement{parent.world == Matrix4f() ? local : local * parent.world,
                              _color == kUntinted ? parent.color : parent.color * _color};
    collectContent(queue, placement);
    if (!_children.empty())
        collectChildren(queue, placement);
}

void Node::collectChildren(RenderQueue& queue, const Placement& placement) const {
    refreshChildBounds();
    // The frustum is brought into this node's space, where the children's boxes already are, so no
    // box has to be transformed for the test.
    const Frustum frustum = queue.frustum(placement.world);
    // These point into `_childRecords`, so nothing that runs during the loop below may add or
    // remove children of this node.
    std::vector<const ChildRecord*> shown;
    for (std::size_t index = 0; index < _childBounds.size(); ++index)
        if (frustum.touches(_childBounds[index]))
            shown.push_back(&_childRecords[index]);

    if (!std::ranges::is_sorted(shown, {}, &ChildRecord::sortOrder))
        sortBy(shown, [](const ChildRecord* record) { return record->sortOrder; });
    // Worked out for the first flat child and shared by the others, since their corners are all in
    // this node's space.
    std::optional<Matrix4f> view;
    for (const ChildRecord* record : shown) {
        if (!record->isFlat) {
            record->node->collect(queue, placement);
            continue;
        }
        if (!view)
            view = queue.viewOf(placement.world);
        const gfx::Rgba color = record->color == kUntinted ? placement.color : placement.color * record->color;
        queue.addFlatQuad(placement.world, *view, record->flat, color);
    }
}

// A node drawn in frame 9 still counts in frame 10, as 11 > 10, but not in frame 11. Without an
// animator that is drawing there is no frame to compare with, and the answer is yes.
bool Node::wasDrawnRecently() const {
    const Animator* animator = Animator::Existing();
    return !animator || !animator->isDrawing() || _drawnInFrame + 2 > animator->getFrame();
}

void Node::wakeWhenDrawn(const Object* owner, Animated& animated) const {
    auto& wakes = _details->wakes;
    if (std::ranges::none_of(wakes, [&](const auto& entry) { return entry.second == &animated; }))
        wakes.emplace_back(owner, &animated);
    _wakesWhenDrawn = true;
}

void Node::wakeForDraw() const {
    // The flag and the list are reset before anything is woken, so an animation that asks again
    // while waking is kept for the next draw. The owner is locked first because `animated` is a
    // plain pointer that is used only while its owner lives.
    _wakesWhenDrawn = false;
    for (auto& [owner, animated] : std::exchange(_details->wakes, {}))
        if (const Ref<const Object> alive = owner.lock())
            animated->wake(alive.get());
}

void Node::invalidateBounds() {
    for (Node* node = this; node->_parent && !node->_boundsStale; node = node->_parent) {
        node->_boundsStale = true;
        node->_parent->_staleChildren.push_back(node);
    }
}

void Node::markStale() {
    if (_parent && !_boundsStale) {
        _boundsStale = true;
        _parent->_staleChildren.push_back(this);
    }
}

void Node::refreshChildBounds() const {
    for (const Node* child : _staleChildren) {
        // Asking for the child's box refreshes its own stale children in turn, so the work goes
        // down only along stale branches.
        _childBounds[child->_indexInParent] = child->boundsInParent();
        _childRecords[child->_indexInParent] = child->recordInParent();
        child->_boundsStale = false;
    }
    _staleChildren.clear();
}

Node::ChildRecord Node::recordInParent() const {
    ChildRecord record{.node = this, .sortOrder = _sortOrder, .color = _color};
    // A node with children is never flat, because the parent draws a flat child from its record
    // and does not descend into it.
    record.isFlat = _children.empty() && flattenContent(_local, record.flat);
    // Sorting goes by the node's position and not by the quad's corners, so that position is kept
    // in the parent's space.
    if (record.isFlat)
        record.flat.origin = _local.translation();
    return record;
}

Bounds Node::boundsInParent() const {
    // A hidden node takes up no room in its parent's box. Its stale children stay listed until its
    // box is next worked out while visible.
    if (!_visible)
        return {};
    refreshChildBounds();
    Bounds bounds = contentBounds();
    for (const Bounds& child : _childBounds)
        bounds.add(child);
    return bounds.transformed(_local);
}

} // namespace veldrane::scenegraph
