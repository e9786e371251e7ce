#include "sandbox/rules/AllianceTargets.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/Creatures.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MarchSteps.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/PrivateTiles.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace veldrane::sandbox {

using namespace WorldLayout;

// The hero.

Value heroOf(Call& call) {
    return call.player.record("hero", std::to_string(activeHeroId(call)));
}

/// The limit as it stands now, with the attacks that have come back since it was last written.
Value soloLimitNow(Call& call, const std::string& uid) {
    Value limit = call.player.record("UserAttackDataLimit", uid);
    int remaining = limit ? limit["attacks_remaining"].integer() : kSoloAttacks;
    double refill = limit["refill_ts"].number(0);
    while (remaining < kSoloAttacks && refill > 0 && refill <= call.now) {
        ++remaining;
        refill = remaining < kSoloAttacks ? refill + kSoloAttackRefillSeconds : 0;
    }
    return {{"uid", uid},
            {"max_attacks", kSoloAttacks},
            {"attacks_remaining", remaining},
            {"refill_ts", refill > 0 ? Value(refill) : Value(false)}};
}

/// Returns the attacks that go: a full-energy attack takes no more than the limit has left.
int spendSoloAttacks(Call& call, const std::string& uid, int attacks, bool full) {
    if (uid.empty())
        return attacks;
    Value limit = soloLimitNow(call, uid);
    const int remaining = limit["attacks_remaining"].integer();
    if (full)
        attacks = std::min(attacks, remaining);
    require(attacks > 0 && remaining >= attacks, "attack_data_limit_reached");
    limit.set("attacks_remaining", remaining - attacks);
    if (!limit["refill_ts"].truthy())
        limit.set("refill_ts", call.now + kSoloAttackRefillSeconds);
    call.player.set("UserAttackDataLimit", uid, limit);
    return attacks;
}

/// The solo limits of the creatures whose kind names the item among its refills.
std::set<std::string> limitsRefilledBy(const Call& call, const Value& item) {
    std::set<std::string> limits;
    for (const Value& object : call.content.sheet("WorldMapObjects").items()) {
        bool refills = false;
        for (const Value& uid : object["refill_items"].items())
            refills = refills || uid == item["uid"];
        if (!refills)
            continue;
        const std::string uid =
            call.findRow("WorldMapCombatObjects", "uid", object["ref_uid"])["solo_attack_data_limit_uid"].text("");
        if (!uid.empty())
            limits.insert(uid);
    }
    return limits;
}

/// A refill gives back at once every attack of the limits that it serves, once some are spent.
Value refillAttackLimits(Call& call) {
    const std::set<std::string> limits = limitsRefilledBy(call, requestedItem(call));
    require(!limits.empty(), "store_invalid_item");
    require(std::ranges::any_of(limits,
                                [&](const std::string& uid) {
                                    return soloLimitNow(call, uid)["attacks_remaining"].integer() < kSoloAttacks;
                                }),
            "attack_data_limit_full");
    const Value item = consumeItems(call, {"AttackDataLimit"});
    for (const std::string& uid : limits) {
        call.player.set(
            "UserAttackDataLimit", uid,
            {{"uid", uid}, {"max_attacks", kSoloAttacks}, {"attacks_remaining", kSoloAttacks}, {"refill_ts", false}});
    }
    return {{"item_id", item["id"]}, {"item_count", 1}};
}

/// Every solo attack limit of the creatures, full, so that the popups can show them before the first attack.
void giveSoloLimits(Call& call) {
    for (const Value& combat : call.content.sheet("WorldMapCombatObjects").items()) {
        const std::string uid = combat["solo_attack_data_limit_uid"].text("");
        if (!uid.empty() && !call.player.record("UserAttackDataLimit", uid))
            call.player.set("UserAttackDataLimit", uid, soloLimitNow(call, uid));
    }
}

Value attackCreature(Call& call) {
    const Place place{call.integer("province_id"), call.integer("chunk_id"), call.integer("tile_id")};
    const Value tile = call.kingdom.record("tile", tileKey(place));
    // The player's own hideout, where the kingdom's tile is empty, is fought as a camp; a beast that the player's
    // alliance located there, as a creature.
    const Value hideout = tile.isPresent() ? Value() : PrivateTiles::liveAt(call, place);
    const Value located = tile.isPresent() || hideout.isPresent() ? Value() : AllianceTargets::liveAt(call, place);
    const Value foe = hideout.isPresent() ? hideout["tile_data"] : located.isPresent() ? located["tile_data"] : tile;
    const int overlay = hideout.isPresent()   ? static_cast<int>(Overlay::PveCity)
                        : located.isPresent() ? static_cast<int>(Overlay::Creature)
                                              : tile["overlay"].integer();
    require(overlay == static_cast<int>(Overlay::Creature) || overlay == static_cast<int>(Overlay::PveCity),
            "marchcontroller_invalid_target");
    require(!foe["death_time"].isPresent(), "marchcontroller_invalid_target");
    const Value hero = heroOf(call);
    require(hero.isPresent() && hero["status"].integer() == 0, "marchcontroller_hero_unavailable");
    const Value object = call.findRow("WorldMapObjects", "id", foe["object_id"]);
    const double cost = heroAttackCost(call, object);
    const double energy = heroEnergy(call, hero);
    const bool full = call.flag("full_energy");
    require(energy >= cost, "hero_not_enough_energy");
    // A full-energy attack spends all the energy, as so many attacks as it pays for.
    int attacks =
        full && cost > 0 ? static_cast<int>(energy / cost) : std::max(1, call.integer("custom_attack_count", 1));
    require(energy >= cost * attacks, "hero_not_enough_energy");
    const Value combat = call.findRow("WorldMapCombatObjects", "uid", object["ref_uid"]);
    attacks = spendSoloAttacks(call, combat["solo_attack_data_limit_uid"].text(""), attacks, full);
    call.player.set("hero", std::to_string(hero["id"].integer()),
                    {{"energy_x_3600", (energy - cost * attacks) * 3600}, {"energy_updated_ts", call.now}});
    // The hero strikes by its level, harder by the attack of its owner and of what it wears.
    const double damage = heroCreatureAttack(call, hero["id"].integer()) * attacks *
                          (1 + forceBonus(call, kAttackBonus, hero["id"].integer()));
    if (hideout.isPresent()) {
        const Value before = deepCopy(foe);
        rewardHeroBlows(call, place, before, attacks, hero["id"].integer(),
                        PrivateTiles::strike(call, hideout, damage));
        return {};
    }
    if (located.isPresent()) {
        const Value before = deepCopy(foe);
        rewardHeroBlows(call, place, before, attacks, hero["id"].integer(),
                        AllianceTargets::strike(call, located, damage));
        return {};
    }
    // The streak counts the player's attacks in a row on one creature; another attacker starts it again.
    const bool again = tile["streak_user_id"].integer64() == call.player.id();
    call.kingdom.set("tile", tileKey(place),
                     {{"streak_user_id", static_cast<double>(call.player.id())},
                      {"streak_level", (again ? tile["streak_level"].integer() : 0) + attacks}});
    const Value before = deepCopy(call.kingdom.record("tile", tileKey(place)));
    strikeFoe(call, place, damage);
    rewardHeroBlows(call, place, before, attacks, hero["id"].integer());
    return {};
}

/// The bonuses by which a hero's energy fills, an hour's worth being the rate per second times 3600.
void giveHeroEnergy(Call& call, int heroId) {
    // The record also carries what the hero's gear gives, which stays.
    call.player.set("herobonus", std::to_string(heroId),
                    {{"hero_max_energy_limit", kHeroEnergy + recordedGrantValue(call, heroId, "hero_max_energy_limit")},
                     {"hero_energy_per_hour",
                      kHeroEnergyPerSecond * 3600 + recordedGrantValue(call, heroId, "hero_energy_per_hour")}});
}

/// The hero rules give a new player its first hero.
void giveFirstHeroEnergy(Call& call) {
    giveHeroEnergy(call, 1);
}

// Energy is stored times 3600 with the time it was stored; a time of 0 means full.
double heroEnergy(const Call& call, const Value& hero) {
    const double updated = hero["energy_updated_ts"].number();
    const double cap = heroEnergyCap(call, hero);
    if (updated == 0)
        return cap;
    const double stored = hero["energy_x_3600"].number() / 3600;
    const double grown = stored + std::max(0.0, call.now - updated) * kHeroEnergyPerSecond;
    return std::min(std::max(stored, cap), grown);
}

// The cap is the hero's energy limit as the client works it out: the limit's bonus, raised by the bonuses that aim at
// the hero's energy for its level and kind, rounded up.
double heroEnergyCap(const Call& call, const Value& hero) {
    const int heroId = hero["id"].integer();
    BonusParams params = {{"hero_level", hero["level"]}};
    if (const Value definition = call.findRow("CustomHeroDefinition", "id", heroId); definition.isPresent())
        params.set("hero_def_uid"_k, definition["uid"]);
    // A hero that the kingdom never gave its energy bonuses keeps the limit that every hero starts with.
    const double given = bonusValue(call, "hero_max_energy_limit", heroId);
    const double base = given > 0 ? given : kHeroEnergy;
    return std::max(0.0, std::ceil(applyBonuses(call, base, "hero_mp", params)));
}

double heroAttackCost(const Call& call, const Value& object) {
    const double reduction = bonusValue(call, "hero_energy_cost_reduction");
    return std::floor(object["energy_cost"].number() * std::max(0.0, 1 - reduction));
}

} // namespace veldrane::sandbox
