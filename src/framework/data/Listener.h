#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace veldrane {

/// A callback parameter that accepts a function of these parameters, or one that takes none.
template <class... Params> struct Listener {
    template <class F>
        requires std::is_invocable_v<F&, Params...>
    Listener(F function) : call(std::move(function)) {}
    template <class F>
        requires(!std::is_invocable_v<F&, Params...> && std::is_invocable_v<F&>)
    Listener(F function) : call([function = std::move(function)](Params...) mutable { function(); }) {}

    std::function<void(Params...)> call;
};

} // namespace veldrane
