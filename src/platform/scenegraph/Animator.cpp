#include "platform/scenegraph/Animator.h"

#include "base/Errors.h"
#include "platform/scenegraph/SceneDirector.h"

#include <cmath>
#include <utility>

namespace veldrane::scenegraph {

void Animated::wake(const Object* self) {
    _wokenAgain = true;
    if (!std::exchange(_awake, true))
        Animator::GetInstance()._awake.push_back({self, this});
}

Animator::Animator() {
    // It is the director that calls `update`.
    SceneDirector::GetInstance();
}

void Animator::update(double dt) {
    _time += dt;
    ++_frame;
    for (Entry& entry : std::exchange(_awake, {})) {
        const Ref<const Object> alive = entry.owner.lock();
        if (!alive)
            continue;
        Animated& animated = *entry.animated;
        animated._wokenAgain = false;
        bool goesOn = true;
        protect([&] { goesOn = animated.advance(dt); });
        animated._awake = goesOn || animated._wokenAgain;
        if (animated._awake)
            _awake.push_back(std::move(entry));
    }
}

std::optional<double> Steps::take(double dt) {
    if (!(_perSecond > 0))
        return dt;
    _owed += dt;
    // Steps fall on the animator's clock, not on the time since this one began, so that all at one rate keep together.
    const auto step = static_cast<std::int64_t>(std::floor(Animator::GetInstance().getTime() * _perSecond + 1e-6));
    if (_last == step)
        return std::nullopt;
    _last = step;
    return std::exchange(_owed, 0);
}

} // namespace veldrane::scenegraph
