/*
 * Keeps the feature components by name and runs them through two phases in an order built back to
 * front. Modules are defined first, because registering a component already loads its module to
 * check the type. `InitAllComponents` then walks the order once for each phase and loads each
 * module again through its loader. The manager keeps no module object, so a component carries
 * state from one phase to the next only if its loader returns the same object.
 */
#include "game/app/flow/ComponentManager.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "base/Strings.h"

#include <map>

namespace veldrane::ComponentManager {
namespace {

struct State {
    std::map<std::string, ModuleLoader, std::less<>> modules;
    std::set<std::string, std::less<>> registered_components;
    // True while a registration is under way and false once it is done; `registered_components`
    // holds the finished ones.
    std::map<std::string, bool, std::less<>> registering_components;
    std::vector<std::string> initialization_order;
    bool did_initialize_all = false;
    std::set<std::string, std::less<>> initialized_components;
};

State& state() {
    return Runtime::get<State>();
}

std::string moduleNameOf(std::string_view component) {
    return std::string(component) + "Component";
}

std::string dumpRegistering() {
    std::vector<std::string> entries;
    for (const auto& [name, underWay] : state().registering_components)
        entries.push_back(name + " = " + (underWay ? "true" : "false"));
    return "{" + strings::join(entries, ", ") + "}";
}

/// Empty when the content has no such module, or it failed to load.
Ref<Object> loadModule(std::string_view component) {
    const std::string moduleName = moduleNameOf(component);
    const auto found = state().modules.find(moduleName);
    if (found == state().modules.end())
        return nullptr;
    try {
        return found->second();
    } catch (const ModuleNotFound& missing) {
        // The component's own module may be absent without a message, as components are optional.
        // If "ShopComponent" exists but fails because it needs a missing "CartComponent", the
        // names differ and the error is logged.
        if (missing.moduleName != moduleName)
            log::critical("%s", missing.what());
    } catch (const std::exception& error) {
        log::critical("%s", error.what());
    }
    return nullptr;
}

} // namespace

void DefineModule(std::string moduleName, ModuleLoader loader) {
    state().modules[std::move(moduleName)] = std::move(loader);
}

void RegisterComponent(const std::string& name) {
    State& components = state();
    std::vector<std::string>& order = components.initialization_order;
    // The older entry stays in the list: registering A, B and A again gives A, B, A. The first A
    // decides when it runs, and `InitComponent` skips the second.
    if (components.registered_components.contains(name)) {
        order.insert(order.begin(), name);
        return;
    }
    if (const auto underWay = components.registering_components.find(name);
        underWay != components.registering_components.end() && underWay->second)
        return log::critical("Circular dependency for component %s while loading %s", name, dumpRegistering());
    // Must be set before the module loads, because a loader may register components itself, and a
    // circle back to this name is recognised by this mark.
    components.registering_components[name] = true;
    // A module of the wrong type is logged but still registered; `InitComponent` then finds no
    // `Component` in it and runs nothing.
    if (const Ref<Object> module = loadModule(name); module && !module.as<Component>())
        log::critical("component %s must implement %s", moduleNameOf(name), "Component");
    order.insert(order.begin(), name);
    RegisterComponentDependencies(name);
    components.registered_components.insert(name);
    components.registering_components[name] = false;
}

void RegisterComponentDependencies(const std::string&) {
    // No component lists dependencies: the order of the registrations says it all.
}

bool HasComponent(std::string_view name) {
    return state().registered_components.contains(name);
}

void InitAllComponents() {
    State& components = state();
    if (components.did_initialize_all)
        return;
    for (const Phase phase : {Phase::OnDefine, Phase::OnStart}) {
        // Without this, the names marked in the first phase would all be skipped in the second.
        components.initialized_components.clear();
        // A copy: a phase may register components, which changes the order but not this pass.
        for (const std::string& name : std::vector(components.initialization_order))
            InitComponent(name, phase);
    }
    components.did_initialize_all = true;
}

void InitComponent(const std::string& name, Phase phase) {
    State& components = state();
    if (components.initialized_components.contains(name))
        return;
    if (const Ref<Component> component = loadModule(name).as<Component>())
        phase == Phase::OnDefine ? component->OnDefine() : component->OnStart();
    // Marked even when there was no module to run, so a repeated name does not call the loader
    // again in this phase.
    components.initialized_components.insert(name);
}

const std::vector<std::string>& initialization_order() {
    return state().initialization_order;
}

} // namespace veldrane::ComponentManager
