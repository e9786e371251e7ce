#pragma once

#include "base/Log.h"
#include "base/Runtime.h"
#include "base/TypeName.h"

#include <concepts>
#include <vector>

namespace veldrane {

/// The base of each delegate definition: an interface that names a role which the game fills.
class IDelegate : public Object {};

/// For each definition, a stack of the classes that fill its role. The one registered last is in charge.
class DelegateManager {
public:
    template <class Class, std::derived_from<IDelegate> Definition>
        requires std::derived_from<Class, Definition>
    static void Register() {
        const auto create = []() -> Ref<Definition> { return make<Class>(); };
        Entry<Definition> entry{create(), create};
        entries<Definition>().push_back(std::move(entry));
    }

    /// Returns the delegate that was in charge, if any.
    template <class Definition> static Ref<Definition> Unregister() {
        auto& stack = entries<Definition>();
        if (stack.empty())
            return nullptr;
        Ref<Definition> removed = stack.back().shared;
        stack.pop_back();
        return removed;
    }

    /// The shared instance of the class in charge; empty, after a critical line, when there is none.
    template <class Definition> static Ref<Definition> Get() {
        const Entry<Definition>* entry = top<Definition>();
        return entry ? entry->shared : nullptr;
    }

    /// Like `Get`, but a new instance.
    template <class Definition> static Ref<Definition> Create() {
        const Entry<Definition>* entry = top<Definition>();
        return entry ? entry->create() : nullptr;
    }

private:
    template <class Definition> struct Entry {
        Ref<Definition> shared;
        Ref<Definition> (*create)();
    };

    template <class Definition> static auto& entries() { return Runtime::get<std::vector<Entry<Definition>>>(); }

    template <class Definition> static const Entry<Definition>* top() {
        const auto& stack = entries<Definition>();
        if (!stack.empty())
            return &stack.back();
        log::critical("No delegate registered for %s", typeName(typeid(Definition)));
        return nullptr;
    }
};

/// Stands for whichever delegate of a definition is in charge at the moment of each use.
template <class Definition> struct DelegateDispatcher {
    static DelegateDispatcher GetDispatcher() { return {}; }

    /// Without a delegate the call through this throws ScriptError; test `get()` where none may be registered.
    Ref<Definition> operator->() const { return get(); }
    Ref<Definition> get() const { return DelegateManager::Get<Definition>(); }
    /// A new instance.
    Ref<Definition> operator()() const { return DelegateManager::Create<Definition>(); }
};

} // namespace veldrane
