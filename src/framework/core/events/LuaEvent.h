#pragma once

#include "base/Ref.h"
#include "base/Signal.h"

#include <any>
#include <type_traits>
#include <vector>

namespace veldrane {

/// A Signal whose listeners may also be methods of Objects. Calling it calls the plain callbacks first, then the
/// methods, each group in the order added.
template <class... Params> class LuaEvent {
public:
    using Callback = typename Signal<Params...>::Callback;

    LuaEvent() = default;
    LuaEvent(const LuaEvent&) = delete;
    LuaEvent& operator=(const LuaEvent&) = delete;
    ~LuaEvent() { clear(); }

    /// The callback listens for as long as the connection lives.
    Connection addListener(Callback callback) { return _plain.connect(std::move(callback)); }
    void removeListener(Connection& listener) { listener.disconnect(); }

    /// The method listens until it is removed or its object is gone. Adding a pair again changes nothing. The method
    /// takes the event's parameters, or none.
    template <class T, class Method> void addListener(T* object, Method method) {
        if (findObjListener(object, method))
            return;
        if (!_methods)
            _methods = make<Methods>();
        std::erase_if(_methods->pairs, [](const Pair& pair) { return pair.object.expired(); });
        Connection connection = _methods->signal.connect(object->guard([object, method](Params... params) {
            if constexpr (std::is_invocable_v<Method, T*, Params&...>)
                (object->*method)(params...);
            else
                (object->*method)();
        }));
        _methods->pairs.push_back({object, method, std::move(connection)});
    }

    template <class Method> void removeListener(const Object* object, Method method) {
        if (_methods)
            std::erase_if(_methods->pairs, [&](const Pair& pair) { return pair.is(object, method); });
    }

    template <class Method> bool findObjListener(const Object* object, Method method) const {
        if (!_methods)
            return false;
        for (const Pair& pair : _methods->pairs) {
            if (pair.is(object, method))
                return true;
        }
        return false;
    }

    void clear() {
        if (_methods)
            _methods->pairs.clear();
        _plain.clear();
    }

    void operator()(Params... params) const {
        // Held here, since a plain listener may destroy the event.
        const Ref<Methods> methods = _methods;
        _plain.emit(params...);
        if (methods)
            methods->signal.emit(params...);
    }

private:
    struct Pair {
        template <class Method> bool is(const Object* otherObject, Method otherMethod) const {
            const Method* held = std::any_cast<Method>(&method);
            return held && *held == otherMethod && object.get() == otherObject;
        }

        Weak<const Object> object;
        std::any method;
        Connection connection;
    };

    struct Methods final : Object {
        Signal<Params...> signal;
        std::vector<Pair> pairs;
    };

    Signal<Params...> _plain;
    Ref<Methods> _methods;
};

} // namespace veldrane
