/*
 * Holds the tutorial slices that start on a condition alone, one per slice type, and tries them
 * when a popup closes or a caller asks. An attempt first passes the general gate, then gives way
 * to queued tutorials, then tests the held slices in ascending type and runs the first that
 * passes; if none runs, the tap handler gets the attempt and may highlight elements instead.
 * Conditions are read from an environment filled by registered initializers. A slice runs by
 * becoming TutorialManager's current one, and the tap handler starts its slices through the same
 * method.
 */
#include "game/tutorial/slices/LuaSliceHandler.h"

#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/flow/GameFlowController.h"
#include "game/social/announcements/Announcements.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/TutorialUtils.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

LuaSliceHandler::LuaSliceHandler() {
    _closingPopup = ZRNotificationCenter::GetInstance().addObserver(
        Popup::kClosingNotification, [this](const Notification& note) { onClosingPopup(note); });
}

void LuaSliceHandler::onClosingPopup(const Notification& note) {
    const Value name = note.userInfo["name"_k];
    if (name.isText())
        tryToTrigger({{"closing", name}});
}

std::optional<bool> LuaSliceHandler::tryToAdd(const Ref<TutorialSlice>& slice) {
    if (!slice->isLuaSlice())
        return std::nullopt;
    // The tap handler is offered the slice first: one with a highlight table is kept there,
    // waiting for a tap, and must not start from here on its condition alone.
    if (TapSliceHandler::GetInstance().tryToAdd(slice) == true)
        return true;
    tutorial_print("Adding lua slice: %s", slice->name());
    // A later slice of the same type takes the place of the earlier one; a slice without a type is
    // not stored, yet the answer is still true.
    if (const std::optional<int> type = slice->slice_type())
        slices[*type] = slice;
    return true;
}

bool LuaSliceHandler::holds(const Ref<TutorialSlice>& slice) const {
    if (!slice || !slice->slice_type())
        return false;
    const auto found = slices.find(*slice->slice_type());
    // The type alone is not enough, since another slice may have taken its place; the ids must
    // agree as well.
    return found != slices.end() && found->second->slice_id() == slice->slice_id();
}

bool LuaSliceHandler::canTrigger(const Ref<TutorialSlice>& slice) const {
    TutorialManager& manager = TutorialManager::getInstance();
    const std::string name = slice ? slice->name() : std::string();
    if (manager.isActive())
        return false;
    if (!GameFlowController::getInstance().canRunContextualTutorial()) {
        tutorial_print("cannot trigger %s, blocked by GameFlowController:canRunContextualTutorial()", name);
        return false;
    }
    if (!manager.isTriggerEnabled()) {
        tutorial_print("cannot trigger %s, blocked by TutorialManager:isTriggerEnabled() (%s >= %s) FTE %d", name,
                       manager.frame().prevent_checking_until, systemTime(), static_cast<int>(manager.isFTE));
        return false;
    }
    // An announcement's banner steps aside while a lesson leads, so it holds none back.
    const int pages =
        TutorialUtils::NavigationDepth() +
        Popup::Count({std::string(Announcements::kGlobalDocument), std::string(UlvAnnouncements::kGameEventDocument)});
    // With an overlay up one page is allowed: a count of 1 passes then, and blocks without an
    // overlay; 2 blocks in both cases.
    if (pages > (manager.presentation().hasOverlay() ? 1 : 0)) {
        tutorial_print("cannot trigger %s, blocked by popup (getPageCount() > 1)", name);
        return false;
    }
    // Only a slice held here has its condition tested; for another one, or none, passing the gates
    // above is enough.
    if (slice && holds(slice)) {
        tutorial_print("found findSliceBySliceId(%s), checking meetsTriggerConditions()",
                       slice->slice_id().value_or(0));
        return slice->meetsTriggerConditions(InitGameStateEnvs());
    }
    if (slice)
        tutorial_print("can trigger %s", name);
    return true;
}

std::optional<bool> LuaSliceHandler::tryToTrigger(const Value& params, const Ref<TutorialSlice>& slice) {
    if (!canTrigger())
        return false;
    if (TutorialManager::getInstance().startQueuedTutorials())
        return true;
    // A given slice narrows the attempt to itself only when it is held; otherwise all held slices
    // are tried.
    std::map<int, Ref<TutorialSlice>> candidates = slices;
    if (slice && holds(slice))
        candidates = {{*slice->slice_type(), slice}};
    const std::vector<Ref<TutorialSlice>> passing = checkSlicesToTrigger(candidates, params, false);
    // _runSlice answers false when that slice is already the current one, and the attempt then
    // goes on to the tap handler.
    if (!passing.empty() && _runSlice(passing.front()) == true)
        return true;
    TapSliceHandler::GetInstance().tryToHighLight(params, slice);
    return std::nullopt;
}

std::optional<bool> LuaSliceHandler::_runSlice(const Ref<TutorialSlice>& slice) {
    if (!slice)
        return std::nullopt;
    TutorialManager& manager = TutorialManager::getInstance();
    if (manager.currentSlice && manager.currentSlice->slice_id() == slice->slice_id())
        return false;
    // Taps on buildings and overlays come here without passing canTrigger, so popups can still be
    // open.
    Popup::CloseAll();
    manager.currentSlice = slice;
    manager.onTutorialBegin();
    manager.startSlice(false);
    TapSliceHandler::GetInstance().clearAllHightlights();
    tutorial_print("Triggered Lua slice: %s with lua: %s", slice->name(), slice->lua());
    return true;
}

Ref<TutorialSlice> LuaSliceHandler::findSliceBySliceId(std::optional<double> sliceId) const {
    for (const auto& [type, slice] : slices) {
        if (sliceId && slice->slice_id() == sliceId)
            return slice;
    }
    return nullptr;
}

void LuaSliceHandler::removeSlice(const Ref<TutorialSlice>& slice) {
    // holds compares the id, so a newer slice of the same type is not erased in place of the old
    // one.
    if (holds(slice))
        slices.erase(*slice->slice_type());
}

void LuaSliceHandler::onTutorialEnd() {
    removeSlice(TutorialManager::getInstance().currentSlice);
}

TriggerCondition::Environment LuaSliceHandler::InitGameStateEnvs(const Value& params) {
    TriggerCondition::Environment environment;
    for (const EnvInitializer& initializer : GetInstance()._envInitializers)
        initializer(environment);
    if (params.isTable()) {
        for (const auto& [name, value] : params.fields())
            environment.setValue(std::string(name), value);
    }
    return environment;
}

std::vector<Ref<TutorialSlice>>
LuaSliceHandler::checkSlicesToTrigger(const std::map<int, Ref<TutorialSlice>>& candidates, const Value& params,
                                      bool all) {
    std::vector<Ref<TutorialSlice>> passing;
    if (candidates.empty())
        return passing;
    const TriggerCondition::Environment environment = InitGameStateEnvs(params);
    for (const auto& [type, slice] : candidates) {
        if (!slice->meetsTriggerConditions(environment))
            continue;
        passing.push_back(slice);
        if (!all)
            break;
    }
    return passing;
}

} // namespace veldrane
