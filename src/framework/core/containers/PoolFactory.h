#pragma once

#include "base/Errors.h"
#include "base/Value.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace veldrane {

/// An Object whose `reset` prepares it for a new use, as constructing it with the same arguments would.
template <class T, class... Params>
concept Poolable = requires(T& object, const Params&... params) {
    object.reset(params...);
    object.cleanup();
};

/// Lends objects out and takes them back for reuse. A placeholder stands for an object until one is borrowed.
template <class T, class Placeholder = Ref<Object>, class Data = Value> class PoolFactory final : public Object {
public:
    using PlaceholderFunction = std::function<Placeholder(const Data&)>;

    explicit PoolFactory(PlaceholderFunction getPlaceholder = {}) : _getPlaceholder(std::move(getPlaceholder)) {}

    Placeholder getPlaceholder(const Data& data) const { return _getPlaceholder(data); }

    /// A free object or a new one, reset with the arguments either way. Throws ScriptError after `cleanup`.
    template <class... Params>
        requires Poolable<T, Params...>
    Ref<T> borrowObj(const Params&... params) {
        if (_cleanedUp)
            throw ScriptError("the pool has been cleaned up");
        const Ref<T> object = _free.empty() ? make<T>(params...) : _free.back();
        if (!_free.empty())
            _free.pop_back();
        _known[object.get()] = {object, true};
        object->reset(params...);
        return object;
    }

    /// Leaves the object as it is. Does nothing for one that is already free, or after `cleanup`.
    void returnObj(const Ref<T>& object) {
        if (_cleanedUp || !object)
            return;
        const auto [known, isNew] = _known.try_emplace(object.get(), Known{object, true});
        if (std::exchange(known->second.inUse, false))
            _free.push_back(object);
    }

    /// Cleans the free objects up and leaves those lent out to their holders.
    void cleanup() {
        _cleanedUp = true;
        const auto known = std::exchange(_known, {});
        for (const Ref<T>& object : std::exchange(_free, {}))
            object->cleanup();
    }

private:
    struct Known {
        Ref<T> object;
        bool inUse;
    };

    PlaceholderFunction _getPlaceholder;
    std::unordered_map<const T*, Known> _known;
    std::vector<Ref<T>> _free;
    bool _cleanedUp = false;
};

} // namespace veldrane
