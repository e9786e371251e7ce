/*
 * Joins the player's synced expansion records with the static definitions that describe them. A
 * delta enters through `_update`, which caches the level's definition and its uid; name, image and
 * type are then looked up through that cached uid, so they depend on an update having run. The
 * queue and lookup functions keep no index and scan the whole record set on each call. Speed-up
 * and cancel requests only send a message and leave the record as it is. A repair is a separate
 * record that finds its expansion by id.
 */
#include "game/world/tiles/EmpireTileExpansion.h"

#include "base/Log.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/world/tiles/TileExpansion.h"
#include "platform/app/ServerTime.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

// An empty uid gives null without a lookup, so callers test the pointer before they use it.
const TileExpansion* definitionOf(std::string_view uid) {
    const StaticData* definition = uid.empty() ? nullptr : StaticData::FetchByUID(uid);
    return definition ? definition->as<TileExpansion>() : nullptr;
}

} // namespace

// Without a current city the limit is 0, and since no count is below 0 the queue then reads as
// closed. The cast drops any fraction of the bonus, so 2.9 gives 2.
int EmpireTileExpansion::GetBuildingQueueMax() {
    const Ref<City> city = City::current();
    return city ? static_cast<int>(city->getCityBonus("tile_expansion_queue")) : 0;
}

std::vector<Ref<EmpireTileExpansion>> EmpireTileExpansion::GetBuildingInProgress() {
    std::vector<Ref<EmpireTileExpansion>> busy;
    for (const Ref<EmpireTileExpansion>& expansion : GetAll()) {
        if (expansion->inProgress())
            busy.push_back(expansion);
    }
    return busy;
}

bool EmpireTileExpansion::IsQueueOpen() {
    return IsQueueOpen(GetBuildingInProgress());
}

// Takes the list so that a caller who already holds it avoids a second scan. With a limit of 2,
// one running action leaves the queue open and two close it.
bool EmpireTileExpansion::IsQueueOpen(const std::vector<Ref<EmpireTileExpansion>>& inProgress) {
    return static_cast<int>(inProgress.size()) < GetBuildingQueueMax();
}

int EmpireTileExpansion::CountForBuilding(std::string_view uid) {
    int count = 0;
    for (const Ref<EmpireTileExpansion>& expansion : GetAll()) {
        // An expansion that is building, upgrading or being taken down is left out until its
        // action clears. Status is not tested here.
        if (expansion->getUID() == uid && expansion->getAction().empty())
            ++count;
    }
    return count;
}

std::vector<Ref<EmpireTileExpansion>> EmpireTileExpansion::GetTileExpansions(bool plusDisabled) {
    std::vector<Ref<EmpireTileExpansion>> expansions;
    for (const Ref<EmpireTileExpansion>& expansion : GetAll()) {
        if (plusDisabled || expansion->isActive())
            expansions.push_back(expansion);
    }
    return expansions;
}

std::optional<EmpireTileExpansion::Highest> EmpireTileExpansion::GetHighestLevelForBuilding(std::string_view uid) {
    Highest best;
    for (const Ref<EmpireTileExpansion>& expansion : GetAll()) {
        // The strict comparison against a start of 0 keeps level 0 out and lets the first record
        // win a tie: levels 3, 5, 5 give the first 5.
        if (expansion->getUID() == uid && expansion->getLevel() > best.highestLevel)
            best = {expansion->getLevel(), expansion};
    }
    if (!best.highestBuilding)
        return std::nullopt;
    return best;
}

Ref<EmpireTileExpansion> EmpireTileExpansion::GetByTile(const Fields& tile) {
    for (const Ref<EmpireTileExpansion>& expansion : GetAll()) {
        // Tile ids are compared together with their chunk and province; all three must match.
        if (expansion->province_id() == tile.integer("province_id"_k) &&
            expansion->chunk_id() == tile.integer("chunk_id"_k) && expansion->tile_id() == tile.integer("tile_id"_k))
            return expansion;
    }
    return nullptr;
}

bool EmpireTileExpansion::_update(const Delta& what) {
    // The base class applies the delta first, because the getters below read the updated fields.
    // If it refuses, the cached values stay untouched.
    if (!SyncedData::_update(what))
        return false;
    const std::string kind = getUID();
    if (kind.empty()) {
        _definition = Fields();
        _uid.clear();
    } else if (const TileExpansion* found = definitionOf(kind)) {
        _definition = found->levelData(getLevel());
        _uid = found->uid();
    }
    _expectedMarker = what.field("_expected"_k);
    // The test is whether an end time is present, not whether it has passed, so the construction
    // flag changes only when a delta arrives.
    if (ends()) {
        _isConstructing = true;
        _playCompletionSound = !isDestroy();
    } else {
        // The flag was set by an earlier delta that had an end time, so the sound plays once on
        // the change from running to idle. A record that first arrives idle stays silent, and so
        // does one whose last running action was a destroy. The flag must be read before it is
        // cleared below.
        if (_playCompletionSound)
            AudioEngine::GetInstance().playSound(Sounds::buildingCompleted);
        _playCompletionSound = false;
        _isConstructing = false;
    }
    return true;
}

bool EmpireTileExpansion::isTeleporting() const {
    // The clock ends the teleport by itself: once server time reaches `teleport_ts` this is false,
    // even if the flag is still set.
    return flag("is_teleporting"_k) && serverTime() < number("teleport_ts"_k);
}

std::vector<std::string> EmpireTileExpansion::getTileKey() const {
    // Province 3, chunk 12, tile 7 gives the single key "3.12.7".
    return {fmt::format("{}.{}.{}", province_id(), chunk_id(), tile_id())};
}

std::string EmpireTileExpansion::getName() const {
    const TileExpansion* found = definitionOf(_uid);
    return found ? found->getName() : std::string();
}

std::optional<std::string> EmpireTileExpansion::getImage() const {
    const TileExpansion* found = definitionOf(_uid);
    return found ? std::optional(found->getImage(getLevel())) : std::nullopt;
}

std::optional<std::string> EmpireTileExpansion::getType() const {
    const TileExpansion* found = definitionOf(_uid);
    return found ? std::optional(found->type()) : std::nullopt;
}

std::vector<std::string> EmpireTileExpansion::getItemSpeedupTiers() const {
    const TileExpansion* found = definitionOf(getUID());
    if (!_definition.exists() || getLevel() <= 0 || !found)
        return {};
    // An upgrade is priced by the level it leads to: at level 4 it reads the tiers of level 5,
    // while any other action reads those of level 4.
    return found->speedupTiers(isUpgrade() ? getLevel() + 1 : getLevel());
}

std::optional<std::string> EmpireTileExpansion::getMaxSpeedupTier() const {
    const std::vector<std::string> tiers = getItemSpeedupTiers();
    // Relies on `speedupTiers` putting the highest tier first.
    return tiers.empty() ? std::nullopt : std::optional(tiers.front());
}

bool EmpireTileExpansion::hasFreeUpgrade() const {
    const double base = SheetConstants::GetNumber("TILEEXPANSION", "FREE_BUILD_TIME", 300);
    // A city timer may still fire after the player has logged out.
    const Ref<City> city = City::current();
    const double bonus = city ? city->getHeroBonus("instant_expansion_construction_speedup") : 0;
    return SyncedBuilding::HasFreeUpgrade(base, bonus, ends());
}

void EmpireTileExpansion::useFreeSpeedup(NetCallback onSuccess, NetErrorCallback onError, bool noQueue) const {
    // A caller's own callback replaces the toast, so it has to show one itself if it wants one.
    if (!onSuccess)
        onSuccess = [](const Value&) { BuildingUtils::PushFreeSpeedupToast(); };
    NetController::GetInstance().netRequest({
        .controller = "speedup_inventory",
        .action = "use_free_tile_expansion_speedup",
        .params = {{"empire_tile_expansion_id", getID()}},
        .callback = std::move(onSuccess),
        ._onError = std::move(onError),
        ._noqueue = noQueue,
    });
}

void EmpireTileExpansion::cancel() const {
    NetController::GetInstance().netRequest(
        {.controller = "tile_expansion", .action = "cancel", .params = {{"empire_tile_expansion_id", getID()}}});
}

bool EmpireTileExpansionRepairing::inProgress() const {
    // A missing end time counts as 0 and so as finished. Unlike an expansion's own progress, which
    // follows its action, this turns false as the clock passes the end.
    return getEndTime().value_or(0) > serverTime();
}

std::optional<std::vector<std::string>> EmpireTileExpansionRepairing::getItemSpeedupTiers() const {
    const int id = empire_tile_expansion_id();
    const Ref<EmpireTileExpansion> expansion = EmpireTileExpansion::Get(id);
    if (!expansion) {
        log::warning("No EmpireTileExpansion object for expansion ID %s", id);
        return std::nullopt;
    }
    const TileExpansion* found = definitionOf(expansion->getUID());
    if (!found) {
        log::warning("No tile expansion with UID %s", expansion->getUID());
        return std::nullopt;
    }
    const Fields level = found->levelData(expansion->getLevel());
    if (!level.exists()) {
        log::warning("No tile expansion level %s with UID %s", expansion->getLevel(), expansion->getUID());
        return std::nullopt;
    }
    const Value tiers = level.field("repair_speedup_tier"_k);
    // A level without a tier table gives nothing and logs no warning, whereas an empty table gives
    // an empty list.
    if (!tiers.isTable())
        return std::nullopt;
    std::vector<std::string> keys;
    // The tier names are the keys of the table; its values are not used.
    for (const Field& tier : tiers.fields())
        keys.push_back(tier.key);
    return keys;
}

} // namespace veldrane
