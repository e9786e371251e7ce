/*
 * Stores tutorial slices under the key of the event that starts them, and starts the first one
 * whose condition holds. An event handler adds and removes slices with a key it derives from the
 * slice, and passes the key of an incoming event to the trigger, which tests the held slices
 * against one shared environment and hands the winner to TutorialManager.
 */
#include "game/tutorial/slices/KeyedSlices.h"

#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/LuaSliceHandler.h"
#include "game/tutorial/slices/TutorialSlice.h"

namespace veldrane {

void KeyedSlices::add(const std::string& key, const Ref<TutorialSlice>& slice) {
    // A slice without an id is filed under 0, so a second one under the same key replaces it.
    _slices[key][slice->slice_id().value_or(0)] = slice;
}

void KeyedSlices::remove(const std::string& key, const Ref<TutorialSlice>& slice) {
    const auto found = _slices.find(key);
    if (found == _slices.end())
        return;
    found->second.erase(slice->slice_id().value_or(0));
    // Dropping the empty map keeps find null exactly when nothing is held, which trigger and
    // RmlSliceHandler read as such.
    if (found->second.empty())
        _slices.erase(found);
}

const std::map<double, Ref<TutorialSlice>>* KeyedSlices::find(const std::string& key) const {
    const auto found = _slices.find(key);
    return found == _slices.end() ? nullptr : &found->second;
}

Ref<TutorialSlice> KeyedSlices::findSliceBySliceId(std::optional<double> sliceId) const {
    if (!sliceId)
        return nullptr;
    for (const auto& [key, held] : _slices) {
        if (const auto found = held.find(*sliceId); found != held.end())
            return found->second;
    }
    return nullptr;
}

std::optional<bool> KeyedSlices::trigger(const std::string& key, Ref<TutorialSlice>* started) const {
    TutorialManager& manager = TutorialManager::getInstance();
    if (manager.isActive())
        return std::nullopt;
    const std::map<double, Ref<TutorialSlice>>* held = find(key);
    if (!held)
        return false;
    // A copy: starting a slice may change what is held.
    const std::map<double, Ref<TutorialSlice>> candidates = *held;
    const TriggerCondition::Environment environment = LuaSliceHandler::InitGameStateEnvs();
    for (const auto& [id, slice] : candidates) {
        if (!slice->meetsTriggerConditions(environment))
            continue;
        // The begin and start calls take no slice, so the current one must be set before them.
        manager.currentSlice = slice;
        manager.onTutorialBegin();
        manager.startSlice(false);
        if (started)
            *started = slice;
        return true;
    }
    return false;
}

} // namespace veldrane
