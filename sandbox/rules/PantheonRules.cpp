#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Pantheon.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace veldrane::sandbox {

namespace {

const std::string kToggleClass = "CityPantheonToggle";
constexpr const char* kPantheon = "building_u_pantheon";
constexpr const char* kMaxActiveBonus = "pantheon_toggle";
constexpr const char* kAttacker = "attacker";
constexpr const char* kPerMarch = "per_march";
/// The target of the named bonuses that raise a toggle's benefits.
constexpr std::string_view kGodBonusTarget = "pantheon_toggle";

std::string keyOf(int toggleId) {
    return kCityKey + "." + std::to_string(toggleId);
}

int levelOf(const Call& call, const Value& toggle) {
    return static_cast<int>(std::floor(bonusValue(call, toggle["level_bonus_uid"].text())));
}

/// The consumable item of the toggle's level in this city; absent below its first level.
Value itemOf(const Call& call, const Value& toggle) {
    const Value level = toggle["levels"][std::to_string(levelOf(call, toggle))];
    return level.isTable() ? call.findRow("ConsumableBonusItem", "uid", level["consumable_bonus_item"]) : Value();
}

bool isActive(const Call& call, int toggleId) {
    return call.player.record(Key(kToggleClass), Key(keyOf(toggleId)))["active"].number() == 1;
}

int activeCount(const Call& call) {
    int count = 0;
    for (const auto& [key, record] : call.player.records(kToggleClass).fields())
        count += record["active"].number() == 1;
    return count;
}

/// Every unlock bonus of the category has a value above 0; none at all unlocks it.
bool isUnlocked(const Call& call, const Value& category) {
    const Value unlocks = category["unlock_bonuses"];
    if (unlocks.isList()) {
        for (const Value& uid : unlocks.items())
            if (bonusValue(call, uid.text()) <= 0)
                return false;
    }
    return true;
}

bool covers(const Call& call, const Value& toggle, std::string_view side, std::string_view combatType) {
    for (const Value& uid : toggle["combat_category_uids"].items()) {
        const Value category = call.findRow("PantheonCombatCategory", "uid", uid);
        if (category["side"] == side && category["combat_type"] == combatType)
            return isUnlocked(call, category);
    }
    return false;
}

/// The tithe of one battle of that many troops, as the pantheon's page prices it.
Value costsOf(const Call& call, const Value& toggle, const Value& item, std::string_view side, double troops,
              bool rally) {
    double amount = troops;
    if (toggle["cost_type"] == kPerMarch) {
        amount = troops > 0 ? 1 : 0;
    } else if (rally && side == kAttacker) {
        const std::string uid = call.content.sheet("CombatSheetConstants")["PANTHEON_ITEM_RALLY_MULTIPLIER_UID"].text();
        amount *= std::max(1.0, uid.empty() ? 0.0 : bonusValue(call, uid));
    }
    Value costs = Value::map();
    for (const auto& [currency, cost] : item["costs"].fields())
        costs.set(currency, std::ceil(cost.number() * amount));
    return costs;
}

bool affords(Call& call, const Value& costs) {
    for (const auto& [currency, cost] : costs.fields())
        if (balanceOf(call, std::string(currency)) < cost.number())
            return false;
    return true;
}

Value toggleRow(const Call& call) {
    return call.row("PantheonToggle", "id", call.integer("toggle_id"));
}

/// The pantheon stands, the toggle has reached its first level, it is off, the pantheon holds another, and the city
/// has the devotion of one troop's battle.
void activate(Call& call, const Value& toggle, bool free) {
    require(highestBuiltLevel(call, kPantheon) >= 1, "pantheon_not_built");
    const Value item = itemOf(call, toggle);
    require(item.isPresent(), "pantheon_requirements_unmet");
    const int id = toggle["id"].integer();
    require(!isActive(call, id), "pantheon_already_active");
    require(activeCount(call) < bonusValue(call, kMaxActiveBonus), "pantheon_too_many_active");
    if (!free)
        require(affords(call, costsOf(call, toggle, item, kAttacker, 1, false)), "pantheon_not_enough_devotion");
    call.player.set(kToggleClass, keyOf(id), {{"active", 1}});
}

Value activateToggle(Call& call) {
    activate(call, toggleRow(call), false);
    return {};
}

Value deactivateToggle(Call& call) {
    const Value toggle = toggleRow(call);
    require(isActive(call, toggle["id"].integer()), "pantheon_not_active");
    call.player.set(kToggleClass, keyOf(toggle["id"].integer()), {{"active", 0}});
    return {};
}

/// The developer's switch: the toggle named by its uid, without its price.
Value debugActivateToggle(Call& call) {
    activate(call, call.row("PantheonToggle", "uid", call.text("toggle_uid")), true);
    return {};
}

/// Each player's city is given the pantheon on the plot that builds it, where the content has one; bots call on no
/// blessings.
void raiseThePantheon(Call& call) {
    if (call.player.isBot())
        return;
    const Value slot = call.findRow("BuildingSlot", "auto_build_uid", kPantheon);
    if (slot.isPresent())
        call.perform("city/grant_building_from_slot", {{"slot_id", slot["id"]}});
}

} // namespace

Value Pantheon::blessBattle(Call& call, std::string_view side, std::string_view combatType, double troops, bool rally) {
    std::vector<std::string> active;
    for (const auto& [key, record] : call.player.records(kToggleClass).fields())
        if (record["active"].number() == 1)
            active.emplace_back(key);
    Value raised = Value::map();
    for (const std::string& key : active) {
        const Value toggle = call.findRow("PantheonToggle", "id", Value(key.substr(key.find('.') + 1)).integer());
        const Value item = toggle.isPresent() ? itemOf(call, toggle) : Value();
        if (!item.isPresent() || !covers(call, toggle, side, combatType))
            continue;
        const Value costs = costsOf(call, toggle, item, side, troops, rally);
        if (!affords(call, costs)) {
            call.player.set(kToggleClass, key, {{"active", 0}});
            continue;
        }
        charge(call, costs);
        // The gods' bonuses of the city raise each benefit of the toggle, as its page shows them.
        for (const auto& [uid, value] : item["benefits"].fields()) {
            const double blessed = applyBonuses(call, value.number(), kGodBonusTarget,
                                                {{"toggle", toggle["uid"]}, {"bonus", std::string(uid)}});
            raised.set(uid, raised[uid].number() + blessed);
        }
    }
    return raised;
}

void addPantheonRules(Rules& rules) {
    rules.onNewPlayer.push_back(raiseThePantheon);
    rules.actions["pantheon/activate_toggle"] = activateToggle;
    rules.actions["pantheon/deactivate_toggle"] = deactivateToggle;
    rules.actions["pantheon/debug_activate_toggle"] = developerOnly(debugActivateToggle);
}

} // namespace veldrane::sandbox
