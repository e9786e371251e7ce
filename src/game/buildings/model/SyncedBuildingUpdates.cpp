#include "base/Log.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/GotoManager.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/popups/BuildingPopups.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/hud/PopupHelper.h"
#include "game/hud/ToastsVariant.h"
#include "game/military/heroes/EmpireHeroSlot.h"
#include "game/social/chat/ChatNotifications.h"
#include "game/tutorial/TutorialManager.h"
#include "game/world/Watchtower.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

#include <cmath>
#include <limits>

namespace veldrane {

namespace {

/// How far the client's clock may run behind the server's when a job's end reaches it.
constexpr double kTimerSlackSeconds = 1;

struct SlotsSeen {
    int highest = 0;
};

bool opensGraveyard(int strongholdLevel) {
    const BuildingLevel reached = Building::getLevelData(Building::kStrongholdUid, strongholdLevel);
    const BuildingLevel before = Building::getLevelData(Building::kStrongholdUid, strongholdLevel - 1);
    return before && reached.grants("unlock_graveyard"_k) && !before.grants("unlock_graveyard"_k);
}

std::function<void()> gotoAction(const SyncedBuilding& building) {
    if (!ToastsVariant::USE_GOTO)
        return {};
    return [uid = building.uid(), params = Value{{"building", &building}}] {
        const std::vector<GotoManager::Entry> destinations = GotoManager::GetInstance().getDestinations(uid);
        if (!destinations.empty())
            destinations.front().goWithParams(params);
    };
}

/// A level that the server sends must be one that the game can count on from: whole, not negative, and with a level
/// above it that an int still holds.
bool isCountableLevel(const Value& level) {
    const std::optional<double> number = level.optionalNumber();
    return !number || (*number >= 0 && *number < std::numeric_limits<int>::max() && *number == std::floor(*number));
}

} // namespace

int SyncedBuilding::GetHighestSlotSeen() {
    return Runtime::get<SlotsSeen>().highest;
}

void SyncedBuilding::init() {
    _cityId = keyInteger(0);
    _slot = keyInteger(1);
    write("level"_k, 1);
    int& highest = Runtime::get<SlotsSeen>().highest;
    highest = std::max(highest, _slot);
    if (const Ref<City> home = city())
        home->buildings[_slot] = this;
    else
        log::debug("Building %s has arrived before its city, which takes it in when it comes", key());
}

bool SyncedBuilding::_update(const Delta& what) {
    if (isStale(what))
        return false;
    if (!isCountableLevel(what.field("level"_k))) {
        log::warning("Synced data building: skipping record %s, whose level %s is none that a building can have", key(),
                     what.field("level"_k).toString());
        return false;
    }

    const Building* sentKind = Building::Get(what.integer("building_id"_k));
    const int sentLevel = what.integer("level"_k);
    if (_loaded && sentLevel > getLevel() && (sentKind ? sentKind->uid() : _uid) == Building::kStrongholdUid) {
        // A finish, a speed-up or a purchase answers before the job's time is up; its own end comes by the timer.
        const std::optional<double> end = ends();
        const bool byItsTimer = what.origin() != Delta::Origin::Expectation && isInAction() && end &&
                                *end <= serverTime() + kTimerSlackSeconds;
        celebrateStrongholdLevel(sentLevel, byItsTimer);
    }
    // A level that the client expected and the server then refused was never reached: its news goes with it.
    if (what.isRevert() && _uid == Building::kStrongholdUid &&
        what.optionalInteger("level"_k).value_or(getLevel()) < getLevel())
        Popup::Close(BuildingPopups::kStrongholdLevelUp);

    const bool wasWatchtower = _uid == Building::kWatchtowerUid;
    if (!SyncedData::_update(what))
        return false;
    _isExpected = what.flag("_expected"_k);
    write("instant"_k, what.field("instant"_k));

    announceCompletedUpgrade(what);
    deriveKind();
    if (const Ref<City> home = city())
        home->invalidateCaches();
    _loaded = true;
    if (wasWatchtower)
        updateWatchtower(what);

    if (ends()) {
        _playCompletionSound = !isDestroy();
        _predict(*ends(), completedState());
    } else {
        endConstruction(!what.isRevert());
    }
    return true;
}

void SyncedBuilding::_onPrediction() {
    showToastForAction();
    if (TutorialManager& tutorial = TutorialManager::GetInstance(); tutorial.isActive())
        tutorial.clearHighlightElement();
    NetController::GetInstance().netRequest({.controller = "city", .action = "noop", ._noqueue = true});
    SyncedData::_onPrediction();
}

void SyncedBuilding::_delete() {
    write("building_id"_k, 0);
    for (const Key cleared : {"action"_k, "instant"_k, "starts"_k, "ends"_k})
        write(cleared, {});
    deriveKind();
    if (const Ref<City> home = city())
        home->invalidateCaches();
    if (const Ref<CityScene> scene = CityScene::GetInstance())
        scene->updateSlot(_slot);
    endConstruction(false);
    SyncedData::_delete();
}

void SyncedBuilding::showToastForAction() const {
    const std::string toast = isUpgrade()       ? "toasts_upgrade_complete"
                              : inBuildAction() ? "toasts_build_complete"
                                                : "toasts_deconstruct_complete";
    Value values = {{"city_name", City::current()->name()}, {"building_name", localize(getName())}};
    if (isUpgrade() || inBuildAction())
        values.set("building_level"_k, completedLevel());
    Toasts::pushToast(toast + "_title", localize(toast + "_description", values), getImage(), {}, gotoAction(*this));
}

/// Only a late change can be stale. A revert goes back on purpose, and a fetched record is the server's present word,
/// which overrules a completion that the client predicted by its own clock.
bool SyncedBuilding::isStale(const Delta& what) const {
    const std::optional<int> level = what.optionalInteger("level"_k);
    if (!level || what.isRevert() || what.isWhole())
        return false;
    const std::string action = what.text("action"_k);
    if (action == ACTION_UPGRADE && *level < getLevel()) {
        log::info("Incoming synced data has stale data for upgrading.");
        return true;
    }
    if (action == ACTION_DESTROY && *level > getLevel())
        log::info("Incoming synced data has stale data for destruction.");
    return false;
}

void SyncedBuilding::celebrateStrongholdLevel(int newLevel, bool byItsTimer) const {
    // The level that the upgrade's timer brings while the player reads a page is celebrated once the pages have gone;
    // the answer to the player's own act comes at once, where the act was.
    const auto celebrate = [params = Value{{"level", newLevel}, {"previous_level", getLevel()}}] {
        if (!TutorialManager::GetInstance().isActive())
            Popup::LoadModal(BuildingPopups::kStrongholdLevelUp, params);
    };
    if (byItsTimer)
        PopupHelper::showOutsidePages(celebrate);
    else
        celebrate();
    if (opensGraveyard(newLevel)) {
        constexpr std::string_view kTitle = "syncedata_stronghold_toast_title";
        Toasts::pushToastWithTitle(kTitle, localize(kTitle) + std::to_string(newLevel),
                                   localize("syncedata_stronghold_toast_desc"), getImage());
    }
}

/// The record keeps its last action until another begins, through every later change to it: an upgrade is announced
/// once, by the update that completes it, and not again at each change after. A revert goes back to what was, which
/// is no completion.
void SyncedBuilding::announceCompletedUpgrade(const Delta& what) {
    if (text("completed_action"_k) != ACTION_UPGRADE) {
        _announcedUpgrade.reset();
        return;
    }
    const std::pair<int, int> reached{building_id(), getLevel()};
    if (_announcedUpgrade == reached)
        return;
    _announcedUpgrade = reached;
    if (!what.isRevert())
        announceUpgrade();
}

void SyncedBuilding::announceUpgrade() const {
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    if (_uid == Building::kStrongholdUid &&
        getLevel() == SheetConstants::GetInteger("MISC", "PROVINCE_CHAT_CAP_EMPIRE_LEVEL", 10))
        center.post(ChatNotifications::kRequestRoomListNotification);
    center.post(BuildingUtils::kBuildingUpgradeComplete, {{"uid", getField("uid"_k)}, {"level", getLevel()}});
}

void SyncedBuilding::deriveKind() {
    if (building_id() == 0) {
        _uid.clear();
        _definition = {};
    } else if (const Building* kind = getBuilding()) {
        _uid = kind->uid();
        _definition = kind->getLevel(getLevel());
    }
}

void SyncedBuilding::updateWatchtower(const Delta& what) const {
    if (what.optionalInteger("building_id"_k) == 0 && city() == City::current()) {
        Watchtower::ClearEffects();
        Watchtower::hide();
    } else if (!what.flag("starts"_k)) {
        Watchtower::ChangeWatchtower();
    }
}

Value SyncedBuilding::completedState() const {
    Value state = {{"action", false}, {"starts", false}, {"ends", false}, {"level", completedLevel()}};
    if (isDestroy())
        state.set("building_id"_k, 0);
    return state;
}

int SyncedBuilding::completedLevel() const {
    if (isDestroy())
        return 0;
    return isUpgrade() && !isRepair() ? getLevel() + 1 : getLevel();
}

void SyncedBuilding::endConstruction(bool completed) {
    if (std::exchange(_playCompletionSound, false) && completed)
        AudioEngine::GetInstance().playSound(Sounds::buildingCompleted);
    if (const Ref<City> current = City::current())
        current->isBuildQueueFull(true);
    _unpredict();
    // The server does not always delete these.
    EmpireHeroSlot::DeleteForModel(*this);
    CityBuildingQueue::DeleteForModel(*this);
}

} // namespace veldrane
