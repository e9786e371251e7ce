/*
 * Two actions set a beast's skill levels back to 0: one for the learned skills of a category, paid
 * with an item, the other for a single preset slot. Both find the beast among the player's records
 * and finish their checks before they write anything. Then they zero the skill records and the
 * point totals kept beside them, which have to change together.
 */
#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Inventory.h"

namespace veldrane::sandbox {

namespace {

// Searches by the `beast_id` field and gives the record's key, or an empty value when the player
// has no such beast.
Value beastUnitKey(const Call& call, int beastId) {
    for (const auto& [key, unit] : call.player.records("beast_unit").fields()) {
        if (unit["beast_id"].integer() == beastId)
            return Value(key);
    }
    return {};
}

/// Gives back every point that the beast spent in the category's tree, for one of the category's reset items.
Value resetLearnedSkills(Call& call) {
    const int beastId = call.integer("beast_id");
    const Value unitKey = beastUnitKey(call, beastId);
    require(unitKey.isPresent(), "beast_error_not_found");
    const Value category = call.row("BeastSkillCategory", "uid", Value(call.text("category_uid")));
    // The points spent are kept per category type, under a lower-case name: a type "War" would
    // read `used_skill_points_war`.
    const std::string usedName = "used_skill_points_" + strings::lower(category["type"].text());
    const Key used(usedName);
    // With no points spent the call is refused here, before an item is used up for nothing.
    require(call.player.record("beast_unit", Key(unitKey.text()))[used].number() > 0,
            "hero_skill_reset_cannot_reset_description");
    const std::string item = category["reset_item"].text();
    require(!item.empty(), "store_invalid_item");
    takeItems(call, item, 1);
    for (const auto& [key, skill] : call.player.records("boundbeastskill").fields()) {
        // Matching the type leaves the beast's skills of other categories as they are.
        if (skill["beast_id"].integer() == beastId && skill["type"] == category["type"] && skill["level"].integer() > 0)
            call.player.set("boundbeastskill", Key(key), {{"level", 0}});
    }
    call.player.set("beast_unit", Key(unitKey.text()), {{used, 0}});
    return {{"beast_id", beastId}, {"category_uid", category["uid"]}};
}

/// Empties one of the beast's skill presets: a preset only plans levels, so giving its points back costs nothing.
Value resetPresetSkills(Call& call) {
    const int beastId = call.integer("beast_id");
    require(beastUnitKey(call, beastId).isPresent(), "beast_error_not_found");
    const int slot = call.integer("skill_preset_slot_id");
    require(slot >= 1, "beast_skill_preset_error_invalid_slot");
    // Beast 7 and slot 2 give "7.2"; the skills of that preset have keys that begin with "7.2.".
    const std::string presetKey = std::to_string(beastId) + "." + std::to_string(slot);
    const Value preset = call.player.record("beast_skill_preset", Key(presetKey));
    Value cleared = Value::map();
    bool assigned = false;
    for (const auto& [field, value] : preset.fields()) {
        if (!std::string_view(field).starts_with("assigned_points_"))
            continue;
        assigned = assigned || value.number() > 0;
        cleared.set(Key(field), 0);
    }
    require(assigned, "hero_skill_reset_cannot_reset_description");
    // The closing dot keeps slot 1 apart from slot 10: "7.10.4" begins with "7.1" but not with
    // "7.1.".
    const std::string prefix = presetKey + ".";
    for (const auto& [key, skill] : call.player.records("preset_beast_skill").fields()) {
        if (std::string_view(key).starts_with(prefix) && skill["level"].integer() > 0)
            call.player.set("preset_beast_skill", Key(key), {{"level", 0}});
    }
    call.player.set("beast_skill_preset", Key(presetKey), cleared);
    return {{"beast_id", beastId}, {"skill_preset_slot_id", slot}};
}

} // namespace

void addBeastSkillResetRules(Rules& rules) {
    rules.actions["beast/reset_all_skills_by_category"] = resetLearnedSkills;
    rules.actions["beast/reset_all_skillpreset_skills_by_category"] = resetPresetSkills;
}

} // namespace veldrane::sandbox
