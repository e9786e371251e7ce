#pragma once

#include "base/Signal.h"
#include "base/Value.h"

#include <functional>
#include <vector>

/// The in-game event bus.
namespace veldrane::EventManager {

enum class Event {
    FirstBeginCityScene = 1,
    /// The list of tutorial slices.
    SlicesDownloaded,
    /// The slice's id and the reason.
    EndSlice,
    /// The slice's id and the step's number.
    EndStep,
    AddSceneLayer,
    AddSceneObject,
    AddSceneParticle,
    AddSceneTexture,
    AddCityBuilding,
    CollisionStart,
    Collision,
    CollisionEnd,
    ProjectileHit,
    RemoveSceneParticle,
};

/// Calls the listeners now. One that throws is logged, and the others still run.
void Send(Event event, const std::vector<Value>& arguments = {});
/// Sends from a task, after the caller has returned.
void Post(Event event, std::vector<Value> arguments = {});

Connection AddListener(Event event, std::function<void(Arguments)> callback);
Connection AddListener(Event event, std::function<void()> callback);
void RemoveListener(Event event, Connection& listener);

} // namespace veldrane::EventManager
