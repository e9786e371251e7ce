/*
 * Keeps both directions of a tree in step: a node owns its children through a list and refers to
 * its parent weakly. addChild and removeChild change the list, the places and the id index
 * together, and then tell the child through setParent. A node that gains a parent settles the
 * promises that wait for one. Traversals run over copies of the child lists, so a visit may change
 * the tree.
 */
#include "framework/render/tree/InheritableNode.h"

#include "base/Log.h"
#include "base/TypeName.h"

namespace veldrane {

void InheritableNode::cleanup() {
    ParentPromise::RejectAll(std::exchange(_parentPromises, {}));
    removeAllChildren();
    _id.clear();
    _parent.reset();
    ZrWrapper::cleanup();
}

void InheritableNode::setId(std::string id) {
    // An empty id leaves the old one in place; only cleanup clears it.
    if (!id.empty())
        _id = std::move(id);
}

void InheritableNode::setParent(InheritableNode* parent) {
    if (parent == this)
        return log::error("invalid parent");
    _parent = parent;
    if (parent)
        ParentPromise::FulfillAll(std::exchange(_parentPromises, {}), parent);
}

InheritableNode::ParentPromise InheritableNode::promiseParent() {
    return hasParent() ? ParentPromise::Fulfill(getParent()) : _parentPromises.emplace_back();
}

// Climbs one promise at a time: for a node under a proxy that is under a plain node, the first
// step yields the proxy and the second the plain node. A proxy without a parent makes the result
// wait for that proxy's own setParent.
InheritableNode::ParentPromise InheritableNode::promiseNonProxyParent() {
    return promiseParent().next([](const Ref<InheritableNode>& parent) {
        return parent->isProxy() ? parent->promiseNonProxyParent() : ParentPromise::Fulfill(parent);
    });
}

Ref<InheritableNode> InheritableNode::getChildById(const std::string& id) const {
    if (const auto own = _childrenIndex.find(id); own != _childrenIndex.end())
        return own->second;
    // Searches the whole subtree of one child before the next, so an id that occurs in several
    // subtrees is found in the earliest.
    for (const Ref<InheritableNode>& child : _children) {
        if (Ref<InheritableNode> found = child->getChildById(id))
            return found;
    }
    return nullptr;
}

bool InheritableNode::_validateAddChild(const InheritableNode& child, const std::string& id) const {
    if (!validateChildType(child))
        log::error("invalid child type %s", typeName(typeid(child)));
    else if (_places.contains(&child))
        log::error("child already exist");
    else if (&child == this || (child.hasParent() && child._parent.get() != this))
        log::error("invalid parent");
    else if (_childrenIndex.contains(id))
        log::error("id already exist %s", id);
    else
        return true;
    return false;
}

bool InheritableNode::addChild(const Ref<InheritableNode>& child, const std::string& override_id) {
    if (!child)
        return false;
    const std::string id = override_id.empty() ? child->getId() : override_id;
    if (!_validateAddChild(*child, id))
        return false;

    // The override becomes the child's own id. The place keeps a copy, so removeChild erases the
    // right index entry even if the id has changed since.
    child->setId(id);
    // Children without an id stay out of the index, so any number of them can be siblings.
    if (!id.empty())
        _childrenIndex.emplace(id, child.get());
    _places.emplace(child.get(), Place{_children.insert(_children.end(), child), id});
    child->setParent(this);
    return true;
}

void InheritableNode::addChildren(const Children& children) {
    for (const Child& child : children)
        addChild(child.node, child.id);
}

// The parameter is a copy that keeps the child alive for setParent after the list has dropped it.
bool InheritableNode::removeChild(Ref<InheritableNode> child) {
    if (!child)
        return false;
    const auto place = _places.extract(child.get());
    if (!place) {
        log::error("child does not exist");
        return false;
    }
    _childrenIndex.erase(place.mapped().id);
    _children.erase(place.mapped().position);
    child->setParent(nullptr);
    return true;
}

bool InheritableNode::removeChildById(const std::string& id) {
    const Ref<InheritableNode> found = getChildById(id);
    return found && found->hasParent() && found->getParent()->removeChild(found);
}

void InheritableNode::removeChildren(const std::vector<Ref<InheritableNode>>& children) {
    for (const Ref<InheritableNode>& child : children)
        removeChild(child);
}

bool InheritableNode::forEachChild(Visitor visit) const {
    for (const Ref<InheritableNode>& child : getChildren()) {
        // A child that an earlier visit removed is still in the copied list but no longer in
        // _places, and is passed over.
        if (_places.contains(child.get()) && !visit(*child))
            return false;
    }
    return true;
}

bool InheritableNode::preorderTraverse(Visitor visit_function) {
    const Ref<InheritableNode> self = this;
    if (visit_function(*this))
        return forEachChild([&](InheritableNode& child) { return child.preorderTraverse(visit_function); });
    log::info("preorderTraverse early terminated by visit_function");
    return false;
}

bool InheritableNode::postorderTraverse(Visitor visit_function) {
    const Ref<InheritableNode> self = this;
    if (!forEachChild([&](InheritableNode& child) { return child.postorderTraverse(visit_function); }))
        return false;
    if (visit_function(*this))
        return true;
    log::info("postorderTraverse early terminated by visit_function");
    return false;
}

} // namespace veldrane
