#pragma once

#include "base/FunctionRef.h"
#include "framework/engine/ZrWrapper.h"

#include <list>
#include <string>
#include <unordered_map>

namespace veldrane {

/// A node of a tree, with an id that is unique among its siblings. An empty id is none. A refused change is logged.
class InheritableNode : public ZrWrapper {
public:
    /// A child and the id to give it in place of its own.
    struct Child {
        template <class T> Child(Ref<T> node) : node(std::move(node)) {}
        template <class T> Child(std::string id, Ref<T> node) : id(std::move(id)), node(std::move(node)) {}

        std::string id;
        Ref<InheritableNode> node;
    };
    using Children = std::vector<Child>;
    using ParentPromise = Promise<Ref<InheritableNode>>;
    /// Returns whether to go on.
    using Visitor = FunctionRef<bool(InheritableNode&)>;

    explicit InheritableNode(std::string id = {}, Children children = {})
        : _id(std::move(id)), _firstChildren(std::move(children)) {}

    /// Lets go of the parent and the children without telling the one or cleaning up the others.
    void cleanup() override;

    const std::string& getId() const { return _id; }
    void setId(std::string id);

    bool hasParent() const { return !_parent.expired(); }
    Ref<InheritableNode> getParent() const { return _parent.lock(); }
    /// Changes this node's link only.
    void setParent(InheritableNode* parent);
    /// A proxy only groups its children.
    virtual bool isProxy() const { return false; }
    /// Both are fulfilled at once if they can be, and rejected when the node that lacks a parent is cleaned up.
    ParentPromise promiseParent();
    ParentPromise promiseNonProxyParent();

    /// A copy, in the order of adding.
    std::vector<Ref<InheritableNode>> getChildren() const { return {_children.begin(), _children.end()}; }
    /// A child is preferred to what lies deeper.
    Ref<InheritableNode> getChildById(const std::string& id) const;

    virtual bool validateChildType(const InheritableNode& /*child*/) const { return true; }
    bool addChild(const Ref<InheritableNode>& child, const std::string& override_id = {});
    void addChildren(const Children& children);
    bool removeChild(Ref<InheritableNode> child);
    /// Takes a node of any depth from its own parent.
    bool removeChildById(const std::string& id);
    void removeChildren(const std::vector<Ref<InheritableNode>>& children);
    void removeAllChildren() { removeChildren(getChildren()); }

    /// Both return whether they reached the end. A visit may remove nodes.
    bool preorderTraverse(Visitor visit_function);
    bool postorderTraverse(Visitor visit_function);

protected:
    void init() override { addChildren(std::exchange(_firstChildren, {})); }

    template <class... Classes> static bool isInClassSet(const InheritableNode& node) {
        return (dynamic_cast<const Classes*>(&node) || ...);
    }

private:
    struct Place {
        std::list<Ref<InheritableNode>>::iterator position;
        /// The id under which the child was entered.
        std::string id;
    };

    bool _validateAddChild(const InheritableNode& child, const std::string& id) const;
    bool forEachChild(Visitor visit) const;

    std::string _id;
    Weak<InheritableNode> _parent;
    std::vector<ParentPromise> _parentPromises;
    /// Waits for `init`, when the child rule of the final class holds.
    Children _firstChildren;
    std::list<Ref<InheritableNode>> _children;
    std::unordered_map<const InheritableNode*, Place> _places;
    std::unordered_map<std::string, InheritableNode*> _childrenIndex;
};

} // namespace veldrane
