#pragma once

#include "base/Ref.h"

#include <functional>
#include <vector>

namespace veldrane {

/// Toasts of an answer that may come before or after the popup that they belong to closes: shown at the later of
/// the two. `release` is what the popup's closing calls.
class HeldToasts final : public Object {
public:
    explicit HeldToasts(bool held) : _held(held) {}

    /// Shows them now unless they are held.
    void show(std::vector<std::function<void()>> toasts);
    void release();

private:
    bool _held;
    std::vector<std::function<void()>> _waiting;
};

} // namespace veldrane
