/*
 * Passes a callable without copying it or allocating: one pointer to the caller's object, and one
 * to a function that knows its type.
 */
#pragma once

#include <type_traits>
#include <utility>

namespace veldrane {

template <class Signature> class FunctionRef;

/// A borrowed callable, for parameters that are called before the function returns. Never store one.
template <class Result, class... Params> class FunctionRef<Result(Params...)> {
public:
    // Excluding FunctionRef itself keeps a copy from wrapping a pointer to the FunctionRef it was
    // copied from.
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<Result, F&, Params...>)
    FunctionRef(F&& callable)
        : _callable(const_cast<void*>(static_cast<const void*>(&callable))),
          _invoke([](void* target, Params... params) {
              // The cast lets a void signature take a callable that returns something, whose
              // result is dropped.
              return static_cast<Result>(
                  (*static_cast<std::remove_reference_t<F>*>(target))(std::forward<Params>(params)...));
          }) {}

    Result operator()(Params... params) const { return _invoke(_callable, std::forward<Params>(params)...); }

private:
    void* _callable;
    Result (*_invoke)(void*, Params...);
};

} // namespace veldrane
