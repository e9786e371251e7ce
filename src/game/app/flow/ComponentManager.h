#pragma once

#include "base/Errors.h"
#include "base/Ref.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace veldrane {

/// A feature component's module: it defines what it offers first, and starts its services once every component has
/// defined itself.
class Component : public Object {
public:
    /// Makes its classes and names known; runs no game logic.
    virtual void OnDefine() {}
    /// Starts its services; defines nothing.
    virtual void OnStart() {}
};

/// What a module's loader throws when it finds no module of that name.
class ModuleNotFound : public ScriptError {
public:
    explicit ModuleNotFound(std::string moduleName)
        : ScriptError("module '" + moduleName + "' not found"), moduleName(std::move(moduleName)) {}

    std::string moduleName;
};

/// Loads the optional feature components, each from its module "<name>Component", in two phases.
namespace ComponentManager {

enum class Phase { OnDefine, OnStart };
using ModuleLoader = std::function<Ref<Object>()>;

/// The modules that the content offers, by module name. A component without one is registered all the same.
void DefineModule(std::string moduleName, ModuleLoader loader);

/// A component registered later runs earlier; registering one again moves it to the front.
void RegisterComponent(const std::string& name);
void RegisterComponentDependencies(const std::string& name);
bool HasComponent(std::string_view name);
/// Both phases, once: every component defines itself before any starts.
void InitAllComponents();
void InitComponent(const std::string& name, Phase phase);

/// May hold a name more than once.
const std::vector<std::string>& initialization_order();

} // namespace ComponentManager

} // namespace veldrane
