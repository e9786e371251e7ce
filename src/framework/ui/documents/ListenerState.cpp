/*
 * Keeps timers by name and class connections by the model's address, one for each key, and
 * releases one by taking its entry out of the map.
 */
#include "framework/ui/documents/ListenerState.h"

#include "base/Log.h"
#include "base/StackTrace.h"
#include "framework/data/SyncedClass.h"

namespace veldrane {

namespace {

bool refuse(std::string_view message) {
    log::warning(message);
    log::warning("%s", stackTrace());
    return false;
}

} // namespace

bool ListenerState::setupTimer(std::string_view name, std::function<void()> callback, double interval, bool repeating) {
    if (_timers.contains(std::string(name)))
        return refuse("Setup failed - timer already exists for this callback.");
    // Stored before the first call below, so a callback that cleans up its own timer finds it.
    // That call uses the parameter, not the timer's copy.
    _timers.emplace(name, make<ZRTimer>(interval, repeating, callback));
    if (repeating)
        callback();
    return true;
}

bool ListenerState::setupClassListener(SyncedClass& model, std::function<void()> callback) {
    if (_listeners.contains(&model))
        return refuse("Setup failed - listener already exists for this model.");
    _listeners.emplace(&model, model._addClassListener(std::move(callback)));
    return true;
}

bool ListenerState::cleanupTimer(std::string_view name) {
    return _timers.extract(std::string(name)) || refuse("Cleanup failed - no timer defined for this callback.");
}

bool ListenerState::cleanupClassListener(SyncedClass& model) {
    return _listeners.extract(&model) || refuse("Cleanup failed - no listener defined for this model.");
}

void ListenerState::cleanupAll() {
    // The map is emptied before its entries are destroyed, so code that runs during their release
    // finds no old entries.
    std::exchange(_timers, {}).clear();
    std::exchange(_listeners, {}).clear();
}

} // namespace veldrane
