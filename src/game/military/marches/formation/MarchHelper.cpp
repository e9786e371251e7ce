/*
 * Decides whether a march may be sent and, if so, builds its troop map and hands it to the
 * delegate. SendMarchHelper runs the checks in sequence and stops at the first that fails: troops
 * chosen, army limit, forced hero, hero slots, warnings about a hero or monsters left behind,
 * target validity, traps. The troop map is built midway, because the monster warning depends on
 * whether it holds a beast. The other two public functions are the limit and trap rules, which can
 * also be asked on their own.
 */
#include "game/military/marches/formation/MarchHelper.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/app/GlobalsVariant.h"
#include "game/city/City.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "game/military/heroes/EmpireHeroSlot.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroSlot.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/marches/formation/MarchDelegate.h"
#include "game/military/troops/DeploymentGroup.h"
#include "game/military/troops/Unit.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldUtils.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/RuinTypes.h"

#include <algorithm>

namespace veldrane::MarchHelper {

namespace {

namespace type = WorldMapArmyGlobals::type;
namespace object = WorldMapTileObject;

void errorPopup(std::string_view title, std::string_view description) {
    Popup::LoadModal("error_popup.rml", {{"title", title}, {"description", description}});
}

// A group without an entry counts as 0, the same as one with nothing chosen.
double totalOf(const std::map<std::string, double>& totals, std::string_view group) {
    const auto found = totals.find(std::string(group));
    return found == totals.end() ? 0 : found->second;
}

// With hero slots all heroes count, otherwise just the current one. An empty list means that
// noHeroWarningDue finds nobody to suggest and stays quiet.
std::vector<Ref<Hero>> heroCandidates() {
    if (GlobalsVariant::kUseHeroSlots)
        return Hero::GetAll();
    if (const Ref<Hero> hero = Hero::current())
        return {hero};
    return {};
}

/// Members of an alliance that holds a wonder are not told to take a hero to a wonder.
bool sparedForWonder(const Fields& tile) {
    return tile.integer("overlay"_k) == object::kObjectWonder &&
           !AllianceController::GetInstance().wonders_owned().empty();
}

// Dereferences the delegate and its tile, so the null check in SendMarchHelper must come first.
// The warning is due only if some hero could really go: in the city, neither captured nor dead
// and, with hero slots, free to take one.
bool noHeroWarningDue(const SendRequest& request) {
    if (request.bypass_hero || !GameSettings::IsBinaryOptionOn("no_hero_popup"_k) || request.use_hero ||
        !request.delegate->isHeroEnabled() || sparedForWonder(*request.delegate->tile))
        return false;
    return std::ranges::any_of(heroCandidates(), [](const Ref<Hero>& hero) {
        return hero->inCity() && !hero->isCaptured() && !hero->isDead() &&
               (!GlobalsVariant::kUseHeroSlots || hero->isFreeToSlot());
    });
}

// A beast in the march counts as a monster taken along. The last condition is the test by which
// MarchDeploy::OnLoad decides on the monsters tab, so no warning appears for a march that cannot
// carry monsters.
bool noMonsterWarningDue(const SendRequest& request, bool carriesBeast) {
    const MarchDelegate& delegate = *request.delegate;
    return !request.bypass_monsters && !carriesBeast && GameSettings::IsBinaryOptionOn("no_monsters_popup"_k) &&
           request.monster_toggles.empty() && CityMonsterToggle::HasAvailableMonsterToggles() &&
           CityMonsterToggle::HasAvailableMonsterMarches() &&
           CityMonsterToggle::CanSendMonstersOnMarch(delegate.army_type,
                                                     {.type = delegate.type,
                                                      .overlay = delegate.tile->optionalInteger("overlay"_k),
                                                      .hero_enabled = delegate.isHeroEnabled()});
}

/// The city bonus that lets traps go to that tile; empty when they never may.
std::optional<std::string_view> trapBonusFor(const Fields& tile, std::string_view marchType) {
    // The march type matters only for cities and garrison expansions, where reinforcements can
    // never bring traps. An overlay or ruin type not listed gives no bonus, which
    // ShouldDisableTraps turns into a refusal.
    switch (tile.integer("overlay"_k)) {
    case object::kObjectCity:
        if (marchType == type::REINFORCE)
            return std::nullopt;
        return "unlock_mobile_trap_march_to_empire";
    case object::kObjectWonder: {
        const Ref<Province> province = Province::getProvinceInfo(tile.integer("province_id"_k));
        if (!province)
            return std::nullopt;
        // The first matching kind decides, so a province that answers to several kinds uses the
        // bonus of the earliest test.
        if (province->isSuperWonderType())
            return "unlock_mobile_trap_march_to_superwonder";
        if (province->isBattleArena())
            return "unlock_mobile_trap_march_to_coliseum";
        if (province->isTreasureKingdom())
            return "unlock_mobile_trap_march_to_treasure_province";
        if (province->isRegularWonder())
            return "unlock_mobile_trap_march_to_wonder";
        return std::nullopt;
    }
    case object::kObjectRuinControlPoint: {
        const int ruin = tile.integer("ruin_type"_k);
        if (ruin == RuinTypes::SHRINE.VALUE)
            return "unlock_mobile_trap_march_to_shrines";
        if (ruin == RuinTypes::VASSAL.VALUE)
            return "unlock_mobile_trap_march_to_vassals";
        return std::nullopt;
    }
    case object::kObjectGarrisonTileExpansion:
        if (marchType == type::REINFORCE)
            return std::nullopt;
        return "unlock_mobile_trap_march_to_expansion";
    case object::kObjectNone:
    case object::kObjectArmy:
    case object::kObjectCustomResource:
    case object::kObjectResourceTileExpansion:
    case WorldUtils::kObjectDigSiteV1:
    case WorldUtils::kObjectDigSiteV2:
    case WorldUtils::kObjectDigSiteReserved: return "unlock_mobile_trap_march_to_resource";
    default: return std::nullopt;
    }
}

} // namespace

bool CanMarchByArmyType(const std::vector<Ref<Hero>>& heroes, std::string_view marchType) {
    const Ref<City> city = City::current();
    const int count = Army::getNumberOfOwnedArmies(city ? std::optional(city->id()) : std::nullopt, marchType);
    const int limit = Army::GetMarchLimit(marchType, heroes);
    // A limit of 0 means no limit. With a limit of 3, a city with two such armies may send another
    // and one with three may not.
    return limit == 0 || count < limit;
}

// Refuses in doubt: no bonus for the tile, no current city, or a bonus below 1 each disable traps,
// and exactly 1 allows them.
bool ShouldDisableTraps(const Fields& tile, std::string_view marchType) {
    const std::optional<std::string_view> bonus = trapBonusFor(tile, marchType);
    if (!bonus)
        return true;
    const Ref<City> city = City::current();
    return !city || city->getHeroBonus(*bonus) < 1;
}

bool SendMarchHelper(const SendRequest& request) {
    if (!request.delegate || !request.scene)
        return false;
    const MarchDelegate& delegate = *request.delegate;
    // Heroes still selected while `use_hero` is off are dropped here, so the limit, the slot check
    // and the delegate all see a march without them.
    const std::vector<Ref<Hero>> heroes = request.use_hero ? request.selected_heroes : std::vector<Ref<Hero>>{};

    const std::vector<std::string> groups = DeploymentGroup::GetAllGroupUids();
    if (std::ranges::none_of(groups,
                             [&](const std::string& group) { return totalOf(request.total_units, group) > 0; })) {
        errorPopup("march_no_troops_warning_title", "march_no_troops_warning");
        return false;
    }
    if (!CanMarchByArmyType(heroes, delegate.army_type)) {
        errorPopup("over_army_type_limit_title", "over_army_type_limit_" + delegate.army_type);
        return false;
    }
    // Reinforcements and rally marches are exempt. The test is on the hero list, so `use_hero`
    // with nobody selected is refused as well.
    if (GameFeatureProvince::isActive("ForceHeroWithMarch") && delegate.army_type != type::REINFORCE &&
        delegate.army_type != type::RALLY && heroes.empty()) {
        errorPopup("error_must_send_hero_with_army_title", "error_must_send_hero_with_army_desc");
        return false;
    }
    const bool noHero = noHeroWarningDue(request);
    // Two heroes with one marching slot end here, with a log line and no popup.
    if (GlobalsVariant::kUseHeroSlots && HeroSlot::GetAllByType(HeroSlot::TYPE_MARCHING).size() < heroes.size()) {
        log::error("not enough free hero slots found for type %s", HeroSlot::TYPE_MARCHING);
        return false;
    }

    MarchDelegate::Troops troops;
    bool carriesBeast = false;
    bool mismatch = false;
    for (const auto& [unitId, available] : request.units) {
        const auto allocation = request.allocations.find(unitId);
        int count = allocation == request.allocations.end() ? 0 : allocation->second["allocated"_k].integer();
        // A unit is sent only if the city has some of it and a positive count was allocated; a
        // missing allocation counts as 0.
        if (available["count"_k].number() <= 0 || count <= 0)
            continue;
        if (const Unit* unit = Unit::Get(unitId); unit && unit->isBeast()) {
            // Beasts are capped, whatever count was allocated; other units keep theirs.
            count = std::min(count, SyncedBeastUnit::MAX_BEASTS_IN_ARMY_PER_CITY_BY_UID);
            carriesBeast = true;
        }
        // One unit sent that the scene does not list is enough to flag the whole march, and later
        // units cannot clear the flag.
        if (!request.scene->hasTroop(unitId))
            mismatch = true;
        troops[std::to_string(unitId)] = count;
    }
    // The record is shared with the screen, which reads the mismatch back.
    if (Value status = request.preset_status; status.isTable())
        status.set("troops_mismatch"_k, mismatch);

    // Both warnings share one popup, which is why the hero result was kept until now. Getting past
    // this point takes both bypass flags when both warnings are due. The mismatch above is already
    // recorded by then, even if the popup stops the march.
    const bool noMonsters = noMonsterWarningDue(request, carriesBeast);
    if (noHero || noMonsters) {
        Popup::LoadModal("no_hero_warning_popup.rml", {{"no_hero", noHero}, {"no_monsters", noMonsters}});
        return false;
    }
    if (const Ref<City> city = City::current()) {
        const Fields& tile = *delegate.tile;
        // Uses `tile_id` when the tile has no `id`. Without a current city this check is skipped.
        const MarchValidity validity =
            city->validateMarch(TileLocation{tile.integer("province_id"_k), tile.integer("chunk_id"_k),
                                             tile.integer("id"_k, tile.integer("tile_id"_k))});
        if (!validity.valid) {
            errorPopup("popup_title_notice", validity.error);
            return false;
        }
    }
    if (totalOf(request.total_units, DeploymentGroup::GroupUid::TRAP) > 0 &&
        ShouldDisableTraps(*delegate.tile, delegate.army_type)) {
        errorPopup("error_title", "march_cannot_send_traps");
        return false;
    }
    MarchDelegate::Extra extra;
    // A rally start carries its time option and no error callback; other marches carry the
    // callback and no time option.
    if (delegate.type == "rallystart")
        extra.rally_time_option = request.rally_time_option;
    else
        extra.error_callback = request.error_callback;
    // The encoded preset status includes the `troops_mismatch` written above; without a preset the
    // delegate gets an empty string.
    request.delegate->formationSceneDidRequestMarch(
        *request.scene, request.preset_status.isPresent() ? json::encode(request.preset_status) : std::string(), troops,
        request.monster_toggles, heroes, extra);
    return true;
}

} // namespace veldrane::MarchHelper
