/*
 * Advances the components of registered entities, one pass per system. Timed transitions turn
 * system time into an eased value, transformers run their functions, followers move their targets,
 * and the focus system aims one camera. The order matters across systems: a transformer can set a
 * follower's offset, and the aim starts from where a follower has put the camera.
 */
#include "framework/scene/entities/SceneSystems.h"

#include "framework/scene/entities/SceneRegistry.h"
#include "platform/app/SystemTime.h"

namespace veldrane {
namespace {

void advance(SceneEntity& entity, double now) {
    TimedTransition& transition = *entity.timedTransition;
    if (!transition.startTs)
        transition.startTs = now;
    const double elapsed = now - *transition.startTs;
    // A duration of 0 ends at once, which keeps the division below from running with 0. With a
    // duration of 2, half a second gives 0.25, and easeInQuad makes 0.0625 of it.
    transition.ended = elapsed >= transition.duration;
    transition.currentX = transition.ended ? 1 : elapsed / transition.duration;
    // Stored before the callback runs, which therefore finds the end value in place.
    entity.xvalue = transition.easingFunc(transition.currentX);

    // A copy, since the callback may give the entity its next transition.
    if (const std::function<void()> onEnd = transition.ended ? transition.onEnd : nullptr)
        onEnd();
}

} // namespace

// Where callbacks run, which may change the registry, the systems walk a copy of their list.

void TimedTransitionSystem::onUpdate() {
    const double now = systemTime();
    for (const Ref<SceneEntity>& entity : std::vector(SceneRegistry::GetTimedTransitions())) {
        if (entity->timedTransition && entity->timedTransition->started && !entity->timedTransition->ended)
            advance(*entity, now);
    }
}

void TransformerSystem::onUpdate() {
    for (const Ref<SceneEntity>& entity : std::vector(SceneRegistry::GetTransformers())) {
        if (entity->transformer)
            entity->transformer->run();
    }
}

void FollowerSystem::onUpdate() {
    for (const Ref<SceneEntity>& entity : SceneRegistry::GetFollowers()) {
        const std::optional<Follower>& follower = entity->follower;
        // Both are empty after a cleanup, and calling an empty std::function throws.
        if (follower && follower->source && follower->target)
            follower->target.setPosition(follower->source.getPosition() + follower->offset);
    }
}

void SceneCameraFocusSystem::onUpdate() {
    const Ref<SceneEntity> entity = SceneRegistry::GetFirstFocusTarget();
    if (!entity || !entity->sceneCameraFocus)
        return;
    const auto& [camera, target, up] = *entity->sceneCameraFocus;
    if (!camera || !target)
        return;
    const PositionSource& carrier = entity->sceneCameraFocusFollower;
    const Vector3f position = carrier ? carrier.getPosition() : camera->getPosition();
    camera->lookAt(position, target.getPosition(), up);
}

} // namespace veldrane
