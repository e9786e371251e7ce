/*
 * Answers from the sheet's records what a missile may strike, whether it counts as an attack, and
 * what it costs and shows to the player. A missile names its attack profiles by uid,
 * attackProfiles resolves them, and each profile judges a target by the kind of tile object and,
 * for PvE objects, by uid. Speed, cost and times pass through the bonus targets for a given city,
 * while the display methods take the current city and must cope with there being none. None of the
 * methods changes a record.
 */
#include "game/military/marches/missiles/Missile.h"

#include "base/Numbers.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "game/city/City.h"
#include "game/items/EmpireInventory.h"
#include "game/military/marches/missiles/MissileTargets.h"
#include "game/military/troops/Unit.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/provinces/Province.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

using namespace WorldMapTileObject;

// The sheet keeps such a set as a table whose keys are the members; the values are not read.
std::vector<std::string> keysOf(const Value& set) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : set.fields())
        keys.emplace_back(key);
    return keys;
}

} // namespace

// Profiles.

std::vector<std::string> MissileAttackProfile::target_types() const {
    return keysOf(field("target_types"_k));
}

bool MissileAttackProfile::hasTargetType(std::string_view type) const {
    return field("target_types"_k)[Key(type)].isPresent();
}

double MissileAttackProfile::shieldTier() const {
    // The keys here are combat damage uids; entries that resolve to no damage, or to one that
    // strikes something else, are passed over.
    for (const auto& [damageUid, tier] : legal_targets().fields()) {
        const CombatDamage* damage = CombatDamage::GetByUID(damageUid);
        if (damage && damage->target() == CombatDamage::kTargetShield)
            return safenumber(tier);
    }
    return 0;
}

bool MissileAttackProfile::isLegalTarget(int tileOverlay, int objectId) const {
    // Filled only for a PvE city or a creature, so that the player-city and wonder types below can
    // tell other tiles from PvE objects.
    std::string targetUid;
    switch (tileOverlay) {
    case kObjectPveCity:
    case kObjectCreature: {
        const WorldMapObjects* object = WorldMapObjects::Get(objectId);
        targetUid = object ? object->uid() : "";
        break;
    }
    case kObjectCity:
    case kObjectCustomResource:
    case WorldUtils::kObjectDigSiteV1:
    case WorldUtils::kObjectDigSiteV2:
    case kObjectArmy:
    case kObjectNone:
    case kObjectWonder: break;
    default: return false;
    }
    for (const std::string& type : target_types()) {
        if (type == TYPE_PVE_CITY && isLegalPveTarget(targetUid, kObjectPveCity))
            return true;
        if (type == TYPE_PVE_MONSTER && isLegalPveTarget(targetUid, kObjectCreature))
            return true;
        // These two types are not told apart here: either one accepts a city, an army or a wonder
        // alike.
        if ((type == TYPE_USER_CITY || type == TYPE_WONDER) && targetUid.empty())
            return true;
    }
    return false;
}

// The uid must be known and its object_type must fit; an empty list of legal targets then allows
// every object of that type.
bool MissileAttackProfile::isLegalPveTarget(std::string_view targetUid, int pveType) const {
    const WorldMapObjects* object = targetUid.empty() ? nullptr : WorldMapObjects::GetByUID(targetUid);
    if (!object || object->integer("object_type"_k) != pveType)
        return false;
    const Value legal = legal_targets();
    return legal.empty() || legal[Key(targetUid)].isPresent();
}

// Definitions.

const std::array<int, 7> Missile::UNIT_ATTACK_OVERLAY = {
    WorldMapTileObject::kObjectCity,  WorldMapTileObject::kObjectArmy, WorldMapTileObject::kObjectCustomResource,
    WorldUtils::kObjectDigSiteV2,     WorldUtils::kObjectDigSiteV1,    WorldMapTileObject::kObjectPveCity,
    WorldMapTileObject::kObjectWonder};
const std::array<int, 1> Missile::CREATURE_ATTACK_OVERLAY = {WorldMapTileObject::kObjectCreature};
const std::array<int, 1> Missile::AWARD_ITEM_OVERLAY = {WorldMapTileObject::kObjectCity};
const std::array<int, 1> Missile::DEDUCT_ITEM_OVERLAY = {WorldMapTileObject::kObjectCity};
const std::array<int, 1> Missile::SHIELD_ATTACK_OVERLAY = {WorldMapTileObject::kObjectCity};

// The sets differ in size, so the chosen one is copied into a vector. An unknown kind gives an
// empty vector, which matches no tile.
std::vector<int> Missile::AREA_TILES_TYPE_STR_OVERLAY_MAP(std::string_view typeStr) {
    const auto of = [](const auto& set) { return std::vector<int>(set.begin(), set.end()); };
    if (typeStr == UNIT_ATTACK_STR)
        return of(UNIT_ATTACK_OVERLAY);
    if (typeStr == CREATURE_ATTACK_STR)
        return of(CREATURE_ATTACK_OVERLAY);
    if (typeStr == AWARD_ITEM_STR)
        return of(AWARD_ITEM_OVERLAY);
    if (typeStr == DEDUCT_ITEM_STR)
        return of(DEDUCT_ITEM_OVERLAY);
    if (typeStr == SHIELD_ATTACK_STR)
        return of(SHIELD_ATTACK_OVERLAY);
    return {};
}

const Missile* Missile::GetDefaultMissile() {
    return GetByUID(SheetConstants::Get("USER"_k, "MISSILE_DEFAULT_SELECT_UID"_k, "missile_pve_attack_1"));
}

std::vector<std::string> Missile::missile_attack_profile() const {
    return keysOf(field("missile_attack_profile"_k));
}

std::vector<const MissileAttackProfile*> Missile::attackProfiles() const {
    std::vector<const MissileAttackProfile*> profiles;
    // Uids without a record are left out, so the result may be shorter than the sheet's set, or
    // empty.
    for (const std::string& uid : missile_attack_profile()) {
        if (const MissileAttackProfile* profile = MissileAttackProfile::GetByUID(uid))
            profiles.push_back(profile);
    }
    return profiles;
}

bool Missile::isOffensive() const {
    const std::string kind = type_str();
    if (kind == DEDUCT_ITEM_STR || kind == SHIELD_ATTACK_STR)
        return true;
    if (kind != UNIT_ATTACK_STR)
        return false;
    // A unit attack escapes being offensive only if it has target types and each of them is
    // pve_city: {pve_city} gives false, {pve_city, user_city} gives true, and no types at all also
    // gives true.
    bool metAny = false;
    for (const MissileAttackProfile* profile : attackProfiles()) {
        for (const std::string& type : profile->target_types()) {
            if (type != MissileAttackProfile::TYPE_PVE_CITY)
                return true;
            metAny = true;
        }
    }
    return !metAny;
}

double Missile::getSpeed(const City& city) const {
    return MissileMarchSpeedTarget::ApplyBonuses(city, *this);
}

std::vector<std::pair<std::string, double>> Missile::getCost(const City& city) const {
    return MissileCostTarget::ApplyBonuses(city, *this);
}

double Missile::getPrepTime(const City& city) const {
    return MissilePrepTimeTarget::ApplyBonuses(city, *this);
}

double Missile::getCooldownTime(const City& city) const {
    return MissileCooldownTimeTarget::ApplyBonuses(city, *this);
}

std::optional<std::string> Missile::getDamageDisplayedName(std::string_view damageUid) const {
    const std::string kind = type_str();
    // An unknown item gives an empty name, which getLocalizedDamageStr still treats as an entry;
    // an unknown combat damage further down gives nothing and is left out there.
    if (kind == AWARD_ITEM_STR || kind == DEDUCT_ITEM_STR) {
        const StaticData* record = StaticData::FetchByUID(damageUid);
        return record ? record->getName() : std::string();
    }
    const CombatDamage* damage = CombatDamage::GetByUID(damageUid);
    if (kind == CREATURE_ATTACK_STR || kind == SHIELD_ATTACK_STR)
        return damage ? std::optional(damage->name()) : std::nullopt;
    if (const Unit* unit = Unit::GetByUID(damageUid))
        return unit->text("name"_k);
    return damage ? std::optional(damage->name()) : std::nullopt;
}

std::string Missile::getLocalizedDamageStr() const {
    std::string joined;
    for (const auto& [uid, amount] : damages().fields()) {
        const std::optional<std::string> name = getDamageDisplayedName(uid);
        if (!name)
            continue;
        if (!joined.empty())
            joined += ",";
        joined += fmt::format("{}: {}", localize(*name), comma_format(safenumber(amount)));
    }
    return joined;
}

std::string Missile::getCostStr() const {
    const Ref<City> city = City::current();
    if (!city)
        return {};
    const std::vector<std::pair<std::string, double>> costs = getCost(*city);
    if (costs.empty())
        return {};
    // A missile costs one item; of several, the first in the sheet's order stands for them.
    const auto& [item, amount] = costs.front();
    return comma_format(EmpireInventory::CountItem(item)) + " / " + comma_format(amount);
}

// True when the player is short of at least one cost item, not merely when there is a cost:
// needing 2 and holding 1 gives true, holding 2 gives false. It goes through all the items,
// whereas getCostStr shows only the first.
bool Missile::isCostRequired() const {
    const Ref<City> city = City::current();
    if (!city)
        return false;
    for (const auto& [item, amount] : getCost(*city)) {
        if (amount > EmpireInventory::CountItem(item))
            return true;
    }
    return false;
}

bool Missile::shouldHideMissile() const {
    if (hide())
        return true;
    // show_bonus names a hero bonus that must be above 0 for the missile to appear; without a city
    // it cannot be looked up, and the missile stays hidden.
    const std::string bonus = show_bonus();
    if (bonus.empty())
        return false;
    const Ref<City> city = City::current();
    return !city || city->getHeroBonus(bonus) <= 0;
}

std::string Missile::getDisplayGroupName() const {
    const std::string category = display_category();
    return category.empty() ? type_str() : category;
}

// Cells run row by row over the block, and the block is turned by 45 degrees into visual
// coordinates: cell 13, the middle, gives (0, 0), cell 1 (0, -4), cell 5 (4, 0) and cell 25 (0,
// 4). The 6 is the middle row plus the middle column. The cell must lie in 1 to 25.
MissileCellOffset MissileAreaCellOffset(int cell) {
    const int row = (cell - 1) / 5 + 1;
    const int column = cell - 5 * (row - 1);
    return {column - row, column + row - 6};
}

} // namespace veldrane
