#pragma once

#include "base/Runtime.h"

namespace veldrane {

/// A singleton that has to listen from the game's launch on: `class HelpController : public BaseController<...>`.
/// Name it in its feature's Register.cpp with `Controllers::Register`. Its work at start belongs in `init()`.
template <class T> class BaseController : public Object, public Singleton<T> {};

/// The same under the spelling that the older controllers use.
template <class T> class LegacyBaseController : public BaseController<T> {
public:
    static T& getInstance() { return Singleton<T>::GetInstance(); }
};

namespace Controllers {

namespace detail {
void add(void (*initialize)());
}

template <class T> void Initialize() {
    T::GetInstance();
}

template <class... T> void Register() {
    (detail::add(&Initialize<T>), ...);
}

/// Makes, in the order registered, each controller that does not exist yet. Run at launch and after an account switch.
void InitializeAll();

} // namespace Controllers

} // namespace veldrane
