#pragma once

#include "framework/scene/entities/SceneEntity.h"

#include <vector>

/// The entities that the systems work on, shared by all scenes.
namespace veldrane::SceneRegistry {

using Entities = std::vector<Ref<SceneEntity>>;

/// These three lists hold an entity once, however often it is added.
const Entities& GetFollowers();
void AddFollower(Ref<SceneEntity> entity);
void RemoveFollower(Ref<SceneEntity> entity);

const Entities& GetTransformers();
void AddTransformer(Ref<SceneEntity> entity);
void RemoveTransformer(Ref<SceneEntity> entity);

const Entities& GetTimedTransitions();
void AddTimedTransition(Ref<SceneEntity> entity);
void RemoveTimedTransition(Ref<SceneEntity> entity);

/// The one inserted last, which alone is served.
Ref<SceneEntity> GetFirstFocusTarget();
void InsertFocusTarget(Ref<SceneEntity> entity);
/// Removes every occurrence.
void RemoveFocusTarget(Ref<SceneEntity> entity);

} // namespace veldrane::SceneRegistry
