/*
 * Answers questions about one city slot from its synced fields and the static kind that they name,
 * and sends the requests that speed up, cancel or start work there. Questions about the kind go
 * through getBuilding() and fall back to an empty answer or 0 when there is none, while _uid and
 * _definition hold what the last update derived. A free speed-up can show the finished state
 * before the server answers, and takes it back on an error.
 */
#include "game/buildings/model/SyncedBuilding.h"

#include "base/Log.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/net/NetController.h"
#include "game/app/Globals.h"
#include "game/buildings/BuildingUtilsVariant.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/ProductionItem.h"
#include "game/city/City.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/city/production/CityBuildingProduction.h"
#include "game/items/catalogue/FavorItem.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>

namespace veldrane {

namespace {

// A tile id packs x into its lowest 16 bits, y into the next 16 and the chunk above them.
constexpr int kTileFieldBits = 16;
constexpr std::int64_t kTileFieldMask = 0xFFFF;

/// While it is locked, such a building stays hidden until the stronghold reaches a level.
struct Reveal {
    std::string_view uid;
    std::string_view constant;
    // Handed to the sheet lookup as the default for the constant.
    int level;
};

constexpr Reveal kReveals[] = {
    {"building_u_banner_stand", "BANNER_STAND_UNLOCK_LEVEL", 5},
    {"building_c_urban_enchantershall", "ENCHANTERS_HALL_UNLOCK_LEVEL", 10},
    {"building_u_mythic_forge", "MYTHIC_FORGE_UNLOCK_LEVEL", 10},
    {"building_u_oracle_temple", "ORACLE_TEMPLE_UNLOCK_LEVEL", 10},
    {"building_u_troop_promo_hall", "TROOP_PROMO_HALL_UNLOCK_LEVEL", 10},
    {"building_u_alliance_dungeon", "ALLIANCE_DUNGEON_UNLOCK_LEVEL", 10},
};

void startProduction(int slot, const BuildingLevel::Target& production) {
    // The request names the item by its number, so the uid must be resolved first; an unknown one
    // is logged and nothing is sent.
    const ProductionItem* item = ProductionItem::GetByUID(production.uid);
    if (!item) {
        log::error("missing production item uid: %s", production.uid);
        return;
    }
    NetController::GetInstance().netRequest({
        .controller = "city",
        .action = "collect_and_change_production_item",
        .params = {{"slot_id", slot}, {"prod_id", item->id()}, {"prod_level", production.level}},
        ._noqueue = true,
    });
}

} // namespace

bool SyncedBuilding::HasFreeUpgrade(double baseFreeTime, double bonus, std::optional<double> ends) {
    // With 300 seconds free and a bonus of 60, 359.2 seconds left round up to 360 and are free,
    // but 360.1 round up to 361 and are not. An end already past counts as free; no end at all
    // does not.
    return ends && std::ceil(*ends - serverTime()) <= baseFreeTime + bonus;
}

void SyncedBuilding::UseFreeSpeedup(NetCallback onCallback, NetErrorCallback onError, bool noQueue, int slot) {
    if (!onCallback)
        onCallback = [](const Value&) { BuildingUtils::PushFreeSpeedupToast(); };
    NetController::GetInstance().netRequest({
        .controller = "speedup_inventory",
        .action = "use_free_building_speedup",
        .params = {{"city_slot", slot}},
        .callback = std::move(onCallback),
        ._onError = std::move(onError),
        ._noqueue = noQueue,
    });
}

void SyncedBuilding::Cancel(int slot) {
    NetController::GetInstance().netRequest({.controller = "city", .action = "cancel", .params = {{"slot_id", slot}}});
}

Ref<SyncedBuilding> SyncedBuilding::GetFirstByUID(std::string_view uid) {
    for (const Ref<SyncedBuilding>& building : GetAll()) {
        // Empty slots have an empty uid, so without the first test an empty search would return
        // one of them.
        if (!uid.empty() && building->uid() == uid)
            return building;
    }
    return {};
}

std::vector<Ref<SyncedBuilding>> SyncedBuilding::GetAllByType(std::optional<std::string_view> type) {
    std::vector<Ref<SyncedBuilding>> buildings = GetAll();
    std::erase_if(buildings, [&](const Ref<SyncedBuilding>& building) {
        const Building* kind = building->getBuilding();
        // Without a type every record stays, empty slots included; with one, a record without a
        // kind is dropped.
        return type && (!kind || kind->type() != *type);
    });
    return buildings;
}

std::vector<std::string> SyncedBuilding::getSpeedupTypes() {
    return {std::string(FavorItem::kTypeSpeedUp), std::string(FavorItem::kTypeEmpireConstructionSpeedup)};
}

// 8590262275 is 2 * 2^32 + 5 * 2^16 + 3, which gives x 3, y 5 and chunk 2.
SyncedBuilding::TileCoords SyncedBuilding::GetTileCoords(std::int64_t tile_id) {
    const auto part = [&](int index) {
        return static_cast<int>((tile_id >> (index * kTileFieldBits)) & kTileFieldMask);
    };
    return {part(0), part(1), part(2)};
}

// Undoes GetTileCoords() as long as each part lies within 0 to 65535; a larger one would carry
// into the next field. The parts are widened before the shift because the chunk moves up 32 bits,
// more than an int holds.
std::int64_t SyncedBuilding::GetTileId(TileCoords coords) {
    return coords.x + (std::int64_t{coords.y} << kTileFieldBits) + (std::int64_t{coords.chunk} << (2 * kTileFieldBits));
}

void SyncedBuilding::CheckProduction() {
    if (!BuildingUtilsVariant::CHECK_PRODUCTION)
        return;
    for (const Ref<SyncedBuilding>& building : GetAll()) {
        const std::optional<BuildingLevel::Target> production = building->definition().firstProductionItem();
        if (production && !CityBuildingProduction::Get(building->city_id(), building->slot()))
            startProduction(building->slot(), *production);
    }
}

const Building* SyncedBuilding::getBuilding() const {
    return building_id() == 0 ? nullptr : Building::Get(building_id());
}

std::string SyncedBuilding::getUID() const {
    const Building* kind = getBuilding();
    return kind ? kind->uid() : std::string();
}

std::string SyncedBuilding::getName() const {
    const Building* kind = getBuilding();
    return kind ? kind->getName() : std::string();
}

std::string SyncedBuilding::getAsset() const {
    const Building* kind = getBuilding();
    return kind ? kind->getAsset(getLevel()) : std::string();
}

std::string SyncedBuilding::getImage() const {
    const Building* kind = getBuilding();
    return kind ? kind->getImage(getLevel()) : std::string();
}

// The slot that the kind's static data names, which is not this record's own slot().
std::optional<int> SyncedBuilding::getSlotId() const {
    const Building* kind = getBuilding();
    return kind ? kind->optionalInteger("slot"_k) : std::nullopt;
}

int SyncedBuilding::getMaxLevel() const {
    const Building* kind = getBuilding();
    return kind ? kind->getMaxLevel() : 0;
}

// Without a kind the maximum is 0, so there is no next level either.
std::optional<int> SyncedBuilding::getNextLevel() const {
    return getLevel() < getMaxLevel() ? std::optional(getLevel() + 1) : std::nullopt;
}

// completedLevel() relies on this to keep the level as it is, where any other upgrade adds one.
bool SyncedBuilding::isRepair() const {
    const Building* kind = Building::GetByUID(_uid);
    return isUpgrade() && kind && kind->needs_repair();
}

SyncedBuilding::UpgradeRequirements SyncedBuilding::resolveUpgradeRequirements() const {
    const Building* kind = getBuilding();
    const std::optional<int> next = getNextLevel();
    // An empty slot or a building at its last level reports unmet with no entries, which makes
    // canUpgrade() false.
    if (!kind || !next)
        return {};
    std::vector<ResolvedRequirement> entries = StaticData::RequireAllAndResolve(kind->getRequirements(*next));
    // Braces evaluate from left to right, so the entries are checked before they are moved away.
    // An empty list counts as met.
    return {std::ranges::all_of(entries, &ResolvedRequirement::met), std::move(entries)};
}

bool SyncedBuilding::isInClearedSection() const {
    const Ref<City> city = City::current();
    const CitySectionDef* sections = city->getCurrentCitySectionsDef();
    if (!sections)
        return true;
    const auto [x, y, chunk] = getTileCoords();
    // Sections count from 1 and their edges belong to them. With 3 unlocked and 5 defined, the
    // tile is tested against sections 1 to 3.
    for (int level = 1; level <= std::min(city->unlocked_section(), sections->getMaxLevel()); ++level) {
        const CitySectionLevel area = *sections->section(level);
        if (x >= area.left() && x <= area.right() && y >= area.top() && y <= area.bottom())
            return true;
    }
    return false;
}

// Hides only a building that is both locked and in kReveals. If the default of 10 applies, a
// locked building_u_oracle_temple is hidden at stronghold level 9 and shown at 10.
bool SyncedBuilding::isVisibleByStrongholdLevel() const {
    const auto reveal = std::ranges::find(kReveals, _uid, &Reveal::uid);
    if (!is_locked() || reveal == std::end(kReveals))
        return true;
    return City::current()->highestLevelForBuilding(Building::kStrongholdUid) >=
           SheetConstants::GetInteger("USER", reveal->constant, reveal->level);
}

const StaticData* SyncedBuilding::getUnlockActionData() const {
    const std::optional<std::string> action = _definition.unlock_action();
    return action ? StaticData::FetchByUID(*action) : nullptr;
}

bool SyncedBuilding::hasAction(std::string_view action_uid) const {
    const std::vector<std::string> actions = _definition.actions();
    return std::ranges::find(actions, action_uid) != actions.end();
}

bool SyncedBuilding::hasFreeUpgrade() const {
    // The hero bonus counts only while there is a VIP record.
    const double bonus = SyncedUserVip::Get() ? city()->getHeroBonus(Building::kFreeTimeBonus) : 0;
    return HasFreeUpgrade(Building::GetFreeBuildTime(), bonus, ends());
}

std::vector<std::string> SyncedBuilding::getItemSpeedupTiers() const {
    const Building* kind = getBuilding();
    if (!kind || getLevel() <= 0)
        return {};
    // During an upgrade the level is still the old one, so going from 4 to 5 asks for the tiers of
    // 5. A build already carries the level being built.
    return kind->speedupTiers(isUpgrade() ? getLevel() + 1 : getLevel());
}

std::optional<std::string> SyncedBuilding::getMaxSpeedupTier() const {
    const std::vector<std::string> tiers = getItemSpeedupTiers();
    // Takes the first tier as the highest, so it depends on the order in which the kind lists
    // them.
    return tiers.empty() ? std::nullopt : std::optional(tiers.front());
}

SyncedBuilding::Help SyncedBuilding::canHelp() const {
    // Does not look at the slot's state: a caller that cares whether work is running must check
    // that itself.
    return {.can_help = true, .type = g_kBuildingHelp};
}

bool SyncedBuilding::isModelOwner(std::string_view model_key) const {
    return KeyNames(model_key, SyncServerName, MakeKey(_cityId, _slot));
}

void SyncedBuilding::useFreeSpeedup(NetCallback onCallback, NetErrorCallback onError, bool noQueue) {
    if (GameFeatureProvince::isActive("ExpectClient")) {
        // Must be built before _expect() applies it, because it clears the action. The action is
        // kept as completed_action, which announceCompletedUpgrade() reads to tell a finished
        // upgrade from other changes.
        Value completed = completedState();
        completed.set("completed_action"_k, field("action"_k));
        // Reverts before calling the caller's handler, so that the handler finds the record
        // without the guess.
        onError = [expected = _expect(completed), onError = std::move(onError)](const NetError& error) {
            expected.revert();
            if (onError)
                onError(error);
        };
    }
    UseFreeSpeedup(std::move(onCallback), std::move(onError), noQueue, _slot);
}

std::string SyncedBuilding::toString() const {
    return fmt::format("SyncedBuilding(city {}, slot {}, tile {}, uid {}, level {}, id {}, starts {}, definition {})",
                       _cityId, _slot, tile_id(), _uid, getLevel(), building_id(), field("starts"_k).toString(),
                       _definition.values().toString());
}

// Serves the names that are derived or kept in members before falling back to the synced fields.
Value SyncedBuilding::getField(Key key) const {
    const std::string_view name = key.text();
    if (name == "city_id")
        return _cityId;
    if (name == "slot")
        return _slot;
    if (name == "uid")
        return _uid.empty() ? Value() : Value(_uid);
    if (name == "definition")
        return _definition.values();
    // Gives false, not an empty value, when no work has an end.
    if (name == "end_time")
        return isConstructing() ? Value(ends()) : Value(false);
    if (name == "isConstructing")
        return isConstructing();
    return SyncedData::getField(key);
}

// The city that the record is keyed by, which need not be the current one. It can be null, as a
// building may arrive before its city.
Ref<City> SyncedBuilding::city() const {
    return City::Get(_cityId);
}

} // namespace veldrane
