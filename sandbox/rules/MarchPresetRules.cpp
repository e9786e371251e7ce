#include "base/Json.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Inventory.h"

#include <cmath>

namespace veldrane::sandbox {

// A city's combat preset is `CombatPreset` "CITY.SLOT": `units` (unit id → amount: a share of the march's capacity
// from 0 to 100 for a deployment group whose amounts are shares, a number of troops for a group of numbers),
// `deployment_groups` (group uid → 1 for shares, 2 for numbers: how the preset stored that group's amounts),
// `monsters` and `beasts` (uid → 1), `use_hero`, `default` and `desc`. The slots open are the COMBAT constant
// DEFAULT_UNLOCKED_PRESET_SLOTS plus the city's bonus "combat_preset". Presets are written only by the two item uses.

namespace {

constexpr const char* kPresets = "CombatPreset";
/// The feature that presets need, unless the sheet names another.
constexpr const char* kDefaultFeature = "SetBonusResearchWeek1";
constexpr int kShares = 1;
constexpr int kNumbers = 2;

std::string featureName(const Call& call) {
    const Value named = call.content.sheet("SetBonusSheetConstants")["COMBAT_PRESET_FEATURE"];
    return named.isPresent() ? named.text() : std::string(kDefaultFeature);
}

std::string presetKey(int slot) {
    return kCityKey + "." + std::to_string(slot);
}

/// The open slot that the call names; refuses the call for a closed one or when presets are off.
int requestedSlot(const Call& call) {
    require(call.player.record("GameFeatureCohort", "Global")[featureName(call)].truthy(),
            "combat_preset_error_invalid_slot");
    const int slot = call.integer("preset_slot_id");
    const double open = call.content.sheet("CombatSheetConstants")["DEFAULT_UNLOCKED_PRESET_SLOTS"].number() +
                        bonusValue(call, "combat_preset");
    require(slot >= 1 && slot <= open, "combat_preset_error_invalid_slot");
    return slot;
}

/// The map of the parameter, which the client sends as JSON; an absent or empty one is an empty map.
Value mapOf(const Call& call, const std::string& name) {
    if (call.params[name].text().empty())
        return Value::map();
    const Value map = call.json(name);
    require(map.isTable(), "combat_preset_error_invalid_units");
    return map;
}

/// Whether the group stores its amounts as numbers of troops rather than shares of the march.
bool countsNumbers(const Call& call, const std::string& group) {
    const Value row = call.findRow("DeploymentGroup", "uid", group);
    return row["amount_type"].text() == "number";
}

/// The units of the call, each a unit that marches with a whole, non-negative amount, a share at most 100; units of
/// no amount are left out. Fills in how each group's amounts are stored.
Value unitsOf(const Call& call, Value& groups) {
    Value units = Value::map();
    for (const auto& [id, amount] : mapOf(call, "units").fields()) {
        const Value unit = call.findRow("Unit", "id", Value(std::string(id)).integer());
        require(unit.isPresent(), "combat_preset_error_invalid_units");
        const double value = amount.number();
        require(std::isfinite(value) && value >= 0 && value == std::floor(value), "combat_preset_error_invalid_units");
        const std::string group = unit["deployment_group"].text("troop");
        const bool numbers = countsNumbers(call, group);
        require(numbers || value <= 100, "combat_preset_error_invalid_units");
        if (value == 0)
            continue;
        units.set(Key(std::string(id)), value);
        groups.set(Key(group), numbers ? kNumbers : kShares);
    }
    return units;
}

/// The uids of the call that name rows of the sheet, each marked 1.
Value chosenOf(const Call& call, const std::string& name, const std::string& sheet) {
    Value chosen = Value::map();
    for (const auto& [uid, value] : mapOf(call, name).fields()) {
        if (value.number() < 1)
            continue;
        require(call.findRow(sheet, "uid", std::string(uid)).isPresent(), "combat_preset_error_invalid_units");
        chosen.set(Key(std::string(uid)), 1);
    }
    return chosen;
}

/// A switch of the call, sent as "1" or "true".
bool switchedOn(const Call& call, const std::string& name) {
    return call.flag(name) || call.params[name].integer() == 1;
}

/// Makes the slot the city's one default preset.
void makeDefault(Call& call, int slot) {
    for (const auto& [key, preset] : call.player.records(kPresets).fields()) {
        if (key != presetKey(slot) && preset["default"].integer() == 1)
            call.player.set(kPresets, key, {{"default", 0}});
    }
}

/// Stores what the player chose in the slot, for a preset-setting item.
Value setPreset(Call& call) {
    const int slot = requestedSlot(call);
    Value groups = Value::map();
    const Value units = unitsOf(call, groups);
    const Value monsters = chosenOf(call, "monsters", "MonsterToggle");
    const Value beasts = chosenOf(call, "beasts", "Beast");
    require(!units.empty(), "combat_preset_error_no_troops");
    consumeItems(call, {"SetCombatPreset"});
    const bool isDefault = switchedOn(call, "default");
    if (isDefault)
        makeDefault(call, slot);
    // Written whole, so that no unit of the slot's earlier preset stays in it.
    const Value before = call.player.record(kPresets, presetKey(slot));
    call.player.remove(kPresets, presetKey(slot));
    call.player.set(kPresets, presetKey(slot),
                    {{"units", units},
                     {"deployment_groups", groups},
                     {"monsters", monsters},
                     {"beasts", beasts},
                     {"use_hero", switchedOn(call, "use_hero") ? 1 : 0},
                     {"default", isDefault ? 1 : 0},
                     {"desc", before["desc"].text()}});
    return {};
}

/// Makes a stored preset the one that the city's marches start from, for a preset-applying item.
Value applyPreset(Call& call) {
    const int slot = requestedSlot(call);
    const Value preset = call.player.record(kPresets, presetKey(slot));
    require(preset.isPresent() && !preset["units"].empty(), "combat_preset_error_empty");
    consumeItems(call, {"ApplyCombatPreset"});
    makeDefault(call, slot);
    call.player.set(kPresets, presetKey(slot), {{"default", 1}});
    return {};
}

/// Every player's city may keep presets.
void openPresets(Call& call, Value&) {
    const std::string feature = featureName(call);
    if (!call.player.isBot() && !call.player.record("GameFeatureCohort", "Global")[feature].truthy())
        call.player.set("GameFeatureCohort", "Global", {{feature, call.now}});
}

} // namespace

void addMarchPresetRules(Rules& rules) {
    rules.actions["inventory/use_set_combat_preset"] = setPreset;
    rules.actions["inventory/use_apply_combat_preset"] = applyPreset;
    rules.onLogin.push_back(openPresets);
}

} // namespace veldrane::sandbox
