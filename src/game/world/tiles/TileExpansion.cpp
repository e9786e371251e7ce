/*
 * Answers questions about buildings on world-map tiles by reading one level's properties from a
 * static record. Static functions first find the record, by uid or by key in a sheet class, and
 * then ask it. Plain getters return the sheet's value or a default, while costs, build time and
 * generated amounts also go through the target namespaces, which describe the expansion in
 * parameters and let NamedBonus adjust the base. Costs and build time take their bonuses from the
 * source passed in, though build time adds the current hero; generation and origin tiles depend on
 * the current city.
 */
#include "game/world/tiles/TileExpansion.h"

#include "base/Log.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingLevelChecks.h"
#include "game/city/City.h"
#include "game/city/CityBonusSource.h"
#include "game/city/buffs/Buff.h"
#include "game/items/UlvNamedBonusUtils.h"
#include "game/items/currency/Currency.h"
#include "game/military/heroes/Hero.h"
#include "game/military/troops/targets/TroopMarchTarget.h"
#include "game/rules/bonuses/BonusSource.h"
#include "game/rules/requirements/RequirementResult.h"
#include "game/rules/requirements/Requirements.h"
#include "game/world/TileLocation.h"
#include "game/world/WorldMapTile.h"

namespace veldrane {

namespace {

// Entries that are not text are dropped without a warning, so the result can be shorter than the
// sheet's list. The order of the rest is kept.
std::vector<std::string> textsOf(const Value& list) {
    std::vector<std::string> texts;
    for (const Value& entry : list.items()) {
        if (entry.isText())
            texts.emplace_back(entry.view());
    }
    return texts;
}

std::vector<std::string> keysOf(const Value& map) {
    std::vector<std::string> keys;
    for (const Field& entry : map.fields())
        keys.push_back(entry.key);
    return keys;
}

// Null for an unknown uid, so callers test the result before they ask it anything.
const TileExpansion* fetchExpansion(std::string_view uid) {
    const StaticData* definition = StaticData::FetchByUID(uid);
    return definition ? definition->as<TileExpansion>() : nullptr;
}

const TileExpansion* findIn(const StaticClass& sheet, std::string_view key) {
    const StaticData* record = sheet.Get(key);
    return record ? record->as<TileExpansion>() : nullptr;
}

} // namespace

int TileExpansion::GetMaxLevel(const StaticClass& sheet, std::string_view key) {
    const TileExpansion* expansion = findIn(sheet, key);
    return expansion ? expansion->getMaxLevel() : 0;
}

std::optional<Fields> TileExpansion::GetLevel(const StaticClass& sheet, std::string_view key, int level) {
    const TileExpansion* expansion = findIn(sheet, key);
    // levelData returns a Fields even for a level that does not exist, so exists() is what tells a
    // missing level from a real one.
    if (!expansion || !expansion->levelData(level).exists())
        return std::nullopt;
    return expansion->levelData(level);
}

std::optional<double> TileExpansion::GetRealBuildTime(const SourceContext& source, std::string_view uid, int level) {
    const TileExpansion* expansion = fetchExpansion(uid);
    // An unknown uid gives nothing rather than 0, which keeps it apart from a building that takes
    // no time. A known uid with a level that does not exist still gives a time, worked out from a
    // base of 0.
    if (!expansion)
        return std::nullopt;
    return expansion->getReducedBuildTime(source, level);
}

CountMap TileExpansion::GetUpgradeBuildNowFavorCosts(const SourceContext& source, std::string_view uid,
                                                     int next_level) {
    // Shares the city buildings' calculation by passing the uid on; the expansion is not looked up
    // here, so an unknown uid is left to that function.
    return Building::GetUpgradeBuildNowFavorCosts(source, uid, next_level);
}

int TileExpansion::getSlotCosts() const {
    const int slots = integer("slot_costs"_k);
    // A stored 0 counts as one slot. Other values pass through unchanged, negative ones included.
    return slots != 0 ? slots : 1;
}

std::string TileExpansion::getImage(int level) const {
    return getLevelProperty(level, "image"_k, "").text();
}

std::string TileExpansion::getTileAsset(int level) const {
    return getLevelProperty(level, "tile_asset"_k, "").text();
}

std::string TileExpansion::getBuildingDescription(int level) const {
    return getLevelProperty(level, "description"_k, "").text();
}

double TileExpansion::getBuildRadius(int level) const {
    return getLevelProperty(level, "build_radius"_k, 0).number();
}

double TileExpansion::getBuildTime(int level) const {
    return getLevelProperty(level, "build_time"_k, 0).number();
}

std::vector<std::string> TileExpansion::getAllowedBuildLocations(int level) const {
    return textsOf(getLevelProperty(level, "allowed_build_locations"_k));
}

std::string TileExpansion::getResourceUID(int level) const {
    return getLevelProperty(level, "resource_uid"_k, "").text();
}

CountMap TileExpansion::getItemCosts(int level) const {
    return Counts::fromValue(getLevelProperty(level, "item_costs"_k));
}

CountMap TileExpansion::getDeconstructCosts(int level) const {
    return Counts::fromValue(getLevelProperty(level, "deconstruct_costs"_k));
}

std::vector<std::string> TileExpansion::getOriginOfRadius(int level) const {
    return textsOf(getLevelProperty(level, "origin_of_radius"_k));
}

Value TileExpansion::getReinforcementCap(int level) const {
    // The default is an empty map, so a level without caps can be read in the same way as one that
    // has them.
    return getLevelProperty(level, "reinforcement_cap"_k, Value::map());
}

CountMap TileExpansion::getAllianceBenefits(int level) const {
    return Counts::fromValue(getLevelProperty(level, "alliance_benefit"_k));
}

std::vector<std::string> TileExpansion::getOrderedAllianceBenefits(int level) const {
    // Comes from a property of its own, not from sorting getAllianceBenefits. Nothing here checks
    // that the two name the same benefits.
    return textsOf(getLevelProperty(level, "ordered_alliance_benefit"_k));
}

bool TileExpansion::isDestroyable(int level) const {
    return getLevelProperty(level, "deconstructable"_k, false).truthy();
}

double TileExpansion::getEffectRadius(int level) const {
    return getLevelProperty(level, "effect_radius"_k, 0).number();
}

BuildingCosts TileExpansion::getCosts(int level) const {
    // The two halves come from separate properties and stay apart, because items and resources
    // have different bonus targets.
    return {.item = getItemCosts(level), .resource = Counts::fromValue(getLevelProperty(level, "costs"_k))};
}

BuildingCosts TileExpansion::getBuildingCosts(const SourceContext& source, int level) const {
    return applyBuildingCostBonuses(getCosts(level), source, level);
}

// Works on the copy it receives, so the caller's costs stay as they were. Only the amounts change:
// an entry that a bonus brings down to 0 stays in its map. Each amount is adjusted together with
// its own uid, which lets a bonus single out one item or resource.
BuildingCosts TileExpansion::applyBuildingCostBonuses(BuildingCosts costs, const SourceContext& source,
                                                      int level) const {
    for (auto& [uid, count] : costs.item)
        count = TileExpansionItemCostTarget::ApplyBonuses(source, count, *this, level, uid);
    for (auto& [uid, amount] : costs.resource)
        amount = TileExpansionResourceCostTarget::ApplyBonuses(source, amount, *this, level, uid);
    return costs;
}

double TileExpansion::getReducedBuildTime(const SourceContext& source, int level) const {
    const double base = getBuildTime(level);
    const Ref<City> city = source.getCity();
    // Bonuses need a city to come from, so a source without one gets the unreduced time instead of
    // a failure.
    if (!city)
        return base;
    const Ref<Hero> hero = Hero::current();
    // The city is the source's, but the hero is the current one. The level is not passed on: it
    // has already chosen the base and has no other effect on the result.
    return TileExpansionTarget::ApplyBuildTimeBonuses(CityBonusSource(city, hero), base, *this);
}

double TileExpansion::getDestructTime(const SourceContext&, int level) const {
    return getLevelProperty(level, "deconstruct_time"_k, 0).number();
}

RequirementResult TileExpansion::checkRequirements(const SourceContext& source, int level) const {
    return Requirements::checkExpansionRequirements(source, uid(), level);
}

std::vector<TileLocation> TileExpansion::getOriginTiles(int level) const {
    std::vector<TileLocation> tiles;
    const Ref<City> city = City::current();
    const std::optional<TileLocation> home = city ? city->map() : std::nullopt;
    for (const std::string& origin : getOriginOfRadius(level)) {
        // Other origin names add no tile. Without a current city, or with one that has no place on
        // the map, the list stays empty even if the level names the city as an origin.
        if (origin == "EmpireCity" && home)
            tiles.push_back(*home);
    }
    return tiles;
}

bool TileExpansion::isTileTypeAffected(int level, int tile_type) const {
    const std::string_view typeName = WorldMapTile::TileTypes(tile_type);
    // A number without a type name ends the search here. Otherwise the empty name could match an
    // empty entry in a buff's list of types.
    if (typeName.empty()) {
        log::warning("Invalid tile type %s", tile_type);
        return false;
    }
    // The level's buffs are stored as a map, and only its keys, the buff uids, matter for this
    // question.
    for (const std::string& buffUid : keysOf(getLevelProperty(level, "radius_buff"_k))) {
        const Buff* buff = Buff::GetByUID(buffUid);
        // An unknown buff or one of another scope is passed over, so it does not stop later buffs
        // from matching.
        if (!buff || buff->scope() != Buff::Scope::TILE)
            continue;
        for (const std::string& type : buff->tile_types()) {
            if (type == typeName)
                return true;
        }
    }
    return false;
}

CountMap ResourceTileExpansion::getGenOptions(int level) const {
    CountMap amounts;
    const Ref<City> city = City::current();
    if (!city)
        return amounts;
    // One source serves all the options, so every amount is worked out from the same city and
    // hero.
    const CityBonusSource source(city, Hero::current());
    // The option's key has two roles: it names the entry in the result, and it tells the bonuses
    // which resource is being generated.
    for (const Field& option : getLevelProperty(level, "gen_options"_k).fields())
        amounts[option.key] =
            TileExpansionTarget::ApplyGenOptionBonuses(source, option.value.number(), *this, option.key);
    return amounts;
}

CountMap ResourceTileExpansion::getGenCaps(int level) const {
    return Counts::fromValue(getLevelProperty(level, "gen_caps"_k));
}

Value ResourceTileExpansion::getGatherTypes(int level) const {
    return getLevelProperty(level, "gather_types"_k, Value::map());
}

std::optional<double> ResourceTileExpansion::getRegenTick(int level) const {
    const Value tick = getLevelProperty(level, "regen_tick"_k);
    // A tick of 0 is still returned; only a value that is not a number counts as having none.
    // Callers that divide by the tick must handle 0 themselves.
    return tick.isNumber() ? std::optional(tick.number()) : std::nullopt;
}

std::optional<double> ResourceTileExpansion::getCollectThreshold(int level) const {
    const Value threshold = getLevelProperty(level, "collect_threshold"_k);
    return threshold.isNumber() ? std::optional(threshold.number()) : std::nullopt;
}

double ResourceTileExpansion::getLootWeight(int level) const {
    return getLevelProperty(level, "loot_weight"_k, 0).number();
}

std::optional<ResourceTileExpansion::GenCap> ResourceTileExpansion::getSingleGenCap(int level) const {
    const Ref<City> city = City::current();
    const Value options = getLevelProperty(level, "gen_options"_k);
    if (!city)
        return std::nullopt;
    // The options as the sheet lists them: the first one is the tile's resource.
    for (const Field& option : options.fields()) {
        // The loop returns on its first pass. If the options were a: 50 and b: 30, only a would be
        // returned, with 50 as the base for its bonuses. An empty map skips the body and gives
        // nothing.
        const CityBonusSource source(city, Hero::current());
        return GenCap{option.key,
                      TileExpansionTarget::ApplyGenOptionBonuses(source, option.value.number(), *this, option.key)};
    }
    return std::nullopt;
}

// A uid passed in wins and is returned without checking that the level offers it. Otherwise the
// first generation option is used, and since that needs a current city, the answer can be nothing
// even for a level that has options.
std::optional<std::string> ResourceTileExpansion::getCurrentGatherUID(int level, const std::string& gatherUid) const {
    if (!gatherUid.empty())
        return gatherUid;
    const std::optional<GenCap> cap = getSingleGenCap(level);
    return cap ? std::optional(cap->uid) : std::nullopt;
}

// Any static record with that uid will do, so the image and name getters below work for whatever
// kind of thing is gathered. Null when there is no uid or no record for it.
const StaticData* ResourceTileExpansion::getResourceType(int level, const std::string& gatherUid) const {
    const std::optional<std::string> uid = getCurrentGatherUID(level, gatherUid);
    return uid ? StaticData::FetchByUID(*uid) : nullptr;
}

std::optional<std::string> ResourceTileExpansion::getResourceImageName(int level, const std::string& gatherUid) const {
    const StaticData* type = getResourceType(level, gatherUid);
    return type ? std::optional(type->getImage()) : std::nullopt;
}

std::optional<std::string> ResourceTileExpansion::getResourceName(int level, const std::string& gatherUid) const {
    const StaticData* type = getResourceType(level, gatherUid);
    return type ? std::optional(type->getName()) : std::nullopt;
}

const IDisplayable* ResourceTileExpansion::getCurrency(int level, const std::string& gatherUid) const {
    const std::optional<std::string> uid = getCurrentGatherUID(level, gatherUid);
    // Settles on the same uid as getResourceType but looks it up through Currency, not among
    // static records in general.
    return uid ? Currency::GetByUID(*uid) : nullptr;
}

namespace TileExpansionTarget {

// The uid and type are set for every target. A resource or level that is not given is left out of
// the map entirely, not written as an empty text or 0.
BonusParams GetParams(const TileExpansion& expansion, std::optional<std::string_view> resource,
                      std::optional<int> level) {
    BonusParams params = Value::map();
    params.set("tile_expansion_uid", expansion.uid());
    params.set("tile_expansion_type", expansion.type());
    if (resource)
        params.set("tile_expansion_gen_option_uid", *resource);
    if (level)
        params.set(LEVEL, *level);
    return params;
}

double ApplyBonuses(const BonusSource& source, const TileExpansion& expansion, std::string_view target) {
    // The base is 0, so the result is only what the bonuses contribute; a caller with a base of
    // its own has to combine the two.
    return NamedBonus::ApplyDynamicBonuses(source, 0, target, GetParams(expansion), {});
}

double ApplyGenOptionBonuses(const BonusSource& source, double base, const TileExpansion& expansion,
                             std::string_view resource) {
    // The level is not among the parameters, so a bonus cannot tell levels apart here. The level's
    // influence is already in the base.
    return NamedBonus::ApplyDynamicBonuses(source, base, GEN_OPTION_UID_TARGET, GetParams(expansion, resource));
}

double ApplyBuildTimeBonuses(const BonusSource& source, double base, const TileExpansion& expansion) {
    return NamedBonus::ApplyDynamicBonuses(source, base, BUILD_TIME_TARGET, GetParams(expansion, std::nullopt, 1));
}

} // namespace TileExpansionTarget

namespace {

// Both cost targets share this and differ only in the target name. Unlike build time, costs pass
// the real level, so a bonus may depend on it.
double applyCostBonus(std::string_view target, const SourceContext& source, double base, const TileExpansion& expansion,
                      int level, std::string_view uid) {
    BonusParams params = TileExpansionTarget::GetParams(expansion, std::nullopt, level);
    // An item's uid goes in through the same resource helper as a resource's, so the target name
    // is what keeps item bonuses apart from resource bonuses.
    UlvNamedBonusUtils::AddResourceParam(params, uid);
    return NamedBonus::ApplyDynamicBonuses(source.getBonusSource(), base, target, params);
}

} // namespace

double TileExpansionItemCostTarget::ApplyBonuses(const SourceContext& source, double base,
                                                 const TileExpansion& expansion, int level, std::string_view item) {
    return applyCostBonus(BUILDING_ITEM_COST_TARGET, source, base, expansion, level, item);
}

double TileExpansionResourceCostTarget::ApplyBonuses(const SourceContext& source, double base,
                                                     const TileExpansion& expansion, int level,
                                                     std::string_view resource) {
    return applyCostBonus(BUILDING_RESOURCE_COST_TARGET, source, base, expansion, level, resource);
}

namespace TileMarchDebuffTarget {

BonusParams GetParams(std::string_view armyType, const Unit* unit, const Fields& destination) {
    BonusParams params = TroopMarchTarget::GetParams(armyType, unit, destination);
    // The destination stores its object kind as a number in the overlay field. It is turned into
    // the type's name, the same form that isTileTypeAffected compares.
    params.set("tile_type", WorldMapTile::TileTypes(destination.integer("overlay"_k)));
    return params;
}

double ApplyBonuses(const BonusSource& source, double base, std::string_view armyType, const Fields& destination,
                    const ExtraBonuses& extras, const Unit* unit) {
    // The extra bonuses are handed over beside the source, so a caller can count some that the
    // source does not hold. The unit may be null, which is the declared default.
    return NamedBonus::ApplyDynamicBonuses(source, base, kTarget, GetParams(armyType, unit, destination), extras);
}

} // namespace TileMarchDebuffTarget

} // namespace veldrane
