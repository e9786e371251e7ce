/*
 * Keeps the shared lists that the scene systems walk. Three of them hold entities in order of
 * arrival, while the focus targets form a stack whose latest entry is served. The getters hand out
 * the live lists, so a caller that may add or remove entities during a walk has to copy the list
 * first.
 */
#include "framework/scene/entities/SceneRegistry.h"

#include "base/Runtime.h"

#include <algorithm>

namespace veldrane::SceneRegistry {
namespace {

struct Lists {
    Entities followers;
    Entities transformers;
    Entities timedTransitions;
    /// The first target is at the back.
    Entities focusTargets;
};

Lists& lists() {
    return Runtime::get<Lists>();
}

void addOnce(Entities& entities, Ref<SceneEntity> entity) {
    if (std::ranges::find(entities, entity) == entities.end())
        entities.push_back(std::move(entity));
}

} // namespace

const Entities& GetFollowers() {
    return lists().followers;
}

void AddFollower(Ref<SceneEntity> entity) {
    addOnce(lists().followers, std::move(entity));
}

// Taken by value, because a reference into the list itself would change while std::erase moves the
// elements.
void RemoveFollower(Ref<SceneEntity> entity) {
    std::erase(lists().followers, entity);
}

const Entities& GetTransformers() {
    return lists().transformers;
}

void AddTransformer(Ref<SceneEntity> entity) {
    addOnce(lists().transformers, std::move(entity));
}

void RemoveTransformer(Ref<SceneEntity> entity) {
    std::erase(lists().transformers, entity);
}

const Entities& GetTimedTransitions() {
    return lists().timedTransitions;
}

void AddTimedTransition(Ref<SceneEntity> entity) {
    addOnce(lists().timedTransitions, std::move(entity));
}

void RemoveTimedTransition(Ref<SceneEntity> entity) {
    std::erase(lists().timedTransitions, entity);
}

Ref<SceneEntity> GetFirstFocusTarget() {
    return lists().focusTargets.empty() ? nullptr : lists().focusTargets.back();
}

// Duplicates are let in: inserting A into [A, B] gives [A, B, A], and A is served again. Removing
// A then leaves B.
void InsertFocusTarget(Ref<SceneEntity> entity) {
    lists().focusTargets.push_back(std::move(entity));
}

void RemoveFocusTarget(Ref<SceneEntity> entity) {
    std::erase(lists().focusTargets, entity);
}

} // namespace veldrane::SceneRegistry
