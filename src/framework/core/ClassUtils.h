#pragma once

#include "base/Runtime.h"
#include "base/TypeName.h"

#include <functional>
#include <string>

namespace veldrane::ClassUtils {

/// The name of the object's actual class.
template <class T> std::string get_classname(const T& object) {
    return typeName(typeid(object));
}

/// A member that runs a function when its owner is destroyed, except while the Runtime ends for a restart or exit.
/// Declare it last, so that the function finds the other members intact.
class Finalizer {
public:
    Finalizer() = default;
    Finalizer(const Finalizer&) = delete;
    Finalizer& operator=(const Finalizer&) = delete;
    ~Finalizer() {
        if (_function && Runtime::exists() && !Runtime::isShuttingDown())
            _function();
    }

    void set_finalizer(std::function<void()> function) { _function = std::move(function); }

private:
    std::function<void()> _function;
};

} // namespace veldrane::ClassUtils
