#pragma once

#include "framework/render/tree/BasicRenderable.h"

namespace veldrane {

/// Renderables that it does not own, each seen as a `Role` that it has.
template <class Role = BasicRenderable> class RenderableSet {
public:
    /// Takes the renderable only if it has the role, and then returns it as that.
    Role* add(BasicRenderable& renderable) {
        Role* role = dynamic_cast<Role*>(&renderable);
        if (role && !find(renderable)) {
            // One that is gone may have had the same address.
            remove(renderable);
            _positions.emplace(&renderable, _members.size());
            _members.push_back({&renderable, &renderable, role});
        }
        return role;
    }

    void remove(const BasicRenderable& renderable) {
        const auto position = _positions.extract(&renderable);
        if (!position)
            return;
        _members[position.mapped()] = _members.back();
        _members.pop_back();
        if (position.mapped() < _members.size())
            _positions[_members[position.mapped()].address] = position.mapped();
    }

    Role* find(const BasicRenderable& renderable) const {
        const auto position = _positions.find(&renderable);
        if (position == _positions.end() || _members[position->second].link.expired())
            return nullptr;
        return _members[position->second].role;
    }

    bool empty() const { return _members.empty(); }
    void clear() { *this = {}; }

    /// Calls `visit(renderable, role)`, which may change the set.
    template <class F> void forEach(F visit) const {
        for (const Member& member : std::vector<Member>(_members)) {
            if (const Ref<BasicRenderable> renderable = member.link.lock(); renderable && find(*renderable))
                visit(*renderable, *member.role);
        }
    }

    /// The cheap form, for a `visit(renderable)` that changes neither the set nor its members' lives.
    template <class F> void scan(F visit) const {
        for (const Member& member : _members) {
            if (!member.link.expired())
                visit(*member.address);
        }
    }

private:
    struct Member {
        Weak<BasicRenderable> link;
        BasicRenderable* address;
        Role* role;
    };

    std::vector<Member> _members;
    std::unordered_map<const BasicRenderable*, std::size_t> _positions;
};

} // namespace veldrane
