/*
 * Lets a player set gems into crafted gear, take them out again and put timed buffs on it, and
 * clears buffs that no longer apply. A socketed gem is an id in the gear's craftitem record while
 * spare gems are counted in the craft stock, so a gem move has to write both. Buffs are records of
 * their own, tied to their gear by slot_id. The actions finish their own checks before the first
 * write, so a request refused by them leaves gems, costs and buffs as they were.
 */
#include "base/Strings.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/Crafting.h"

#include <algorithm>

namespace veldrane::sandbox {

namespace {

constexpr int kGemSlots = 4;
constexpr int kSpecialGemSlot = 4;
constexpr int kAugmentGem = 2;
constexpr double kMostBuffedPieces = 255;
constexpr std::string_view kBuffClass = "EmpireCraftItemBuff";
constexpr std::string_view kGemFields[kGemSlots] = {"gem1", "gem2", "gem3", "gem4"};

bool gateOn(const Call& call, std::string_view gate) {
    return call.player.record("GameFeatureCohort", "Global")[Key(gate)].truthy();
}

/// "core" for timed gear, "normal" for the rest, as the bonus names of gem slots spell it.
std::string gemKindOf(const Call& call, const Value& item) {
    if (item["craft_type"].integer() == 1)
        return "core";
    const Value recipe = craftDefinitionOf(call, item);
    return strings::lower(recipe["item_class"].text()) == "relic" ? "core" : "normal";
}

// Only the ceiling on slot numbers, 3 or 4: a slot under it must still pass gemSlotUnlocked.
int gemSlotsOpen(const Call& call) {
    const bool fourth = gateOn(call, "CraftingResearchCategory") || gateOn(call, "FourthGemSlotFeature") ||
                        gateOn(call, "GearSlotUnlockBonus");
    return fourth ? kGemSlots : kGemSlots - 1;
}

/// The client's test of a gem slot, with the player's bonuses standing in for the wearer's.
bool gemSlotUnlocked(const Call& call, const Value& item, int slot) {
    const std::string kind = gemKindOf(call, item);
    const std::string type = gearTypeOf(call, item);
    const std::string slotBonus = "unlock_n_" + kind + "_gem_slots_" + type;
    // The first gate that is on decides alone. Here the bonus is a count of open slots: at 2,
    // slots 1 and 2 pass and slot 3 does not.
    if (gateOn(call, "GearSlotUnlockBonus"))
        return bonusValue(call, slotBonus) >= slot;
    if (gateOn(call, "GemSlotUnlockBonus"))
        return bonusValue(call, slotBonus) > 0;
    // With both gates off, slots 1 to 3 need no bonus and slot 4 needs a positive one for this
    // kind and type of gear.
    return slot < kSpecialGemSlot || bonusValue(call, "fourthgem_" + kind + "_" + type) > 0;
}

/// The field of a gem slot; a key only points at its text, so the names stand here.
Key gemField(int slot) {
    // Slots count from 1 and the array from 0, so slot 4 reads "gem4". Callers must have checked
    // that the slot is 1 to 4, since nothing here does.
    return Key(kGemFields[slot - 1]);
}

int requestedGemSlot(const Call& call, const Value& item) {
    const int slot = call.integer("gem_slot");
    require(slot >= 1 && slot <= std::min(kGemSlots, gemSlotsOpen(call)) && gemSlotUnlocked(call, item, slot),
            "craft_gem_slot_locked");
    return slot;
}

/// Sets an owned gem into a slot of the gear; a gem already there goes back to the player.
Value socketGem(Call& call) {
    const std::string slotId = call.text("slot_id");
    const Value item = craftItemOf(call, slotId);
    const int slot = requestedGemSlot(call, item);
    const Value gem = call.row("CraftGem", "id", call.integer("gem_id"));
    require(gem["gem_type"].integer() != kAugmentGem, "craft_gem_not_socketable");
    require(craftStock(call, gem["id"]) >= 1, "craft_gem_not_owned");
    if (const int old = item[gemField(slot)].integer(); old != 0)
        setCraftStock(call, Value(old), craftStock(call, Value(old)) + 1);
    // The stock is read afresh because the line above may have raised it: swapping a gem for
    // another of the same id adds one and takes one, leaving the count unchanged.
    setCraftStock(call, gem["id"], craftStock(call, gem["id"]) - 1);
    call.player.set("craftitem", slotId, {{gemField(slot), gem["id"]}});
    return Value::map();
}

// Checks only the slot's range, not whether it is unlocked, so a gem can still be taken out of a
// slot whose gate or bonus has since gone.
Value removeGem(Call& call) {
    const std::string slotId = call.text("slot_id");
    const Value item = craftItemOf(call, slotId);
    const int slot = call.integer("gem_slot");
    require(slot >= 1 && slot <= kGemSlots, "craft_gem_slot_empty");
    const int gem = item[gemField(slot)].integer();
    require(gem != 0, "craft_gem_slot_empty");
    setCraftStock(call, Value(gem), craftStock(call, Value(gem)) + 1);
    call.player.set("craftitem", slotId, {{gemField(slot), 0}});
    return Value::map();
}

/// The highest level of the buff whose buildings stand; the sandbox knows no other kind of requirement.
Value unlockedBuffLevel(const Call& call, const Value& buff) {
    Value best;
    for (const Value& level : buff["levels"].items()) {
        bool met = true;
        // A level without requirements counts as met; one building that is too low rules the level
        // out.
        for (const auto& [uid, needed] : level["requirements"].fields())
            met = met && highestBuiltLevel(call, uid) >= needed.number();
        if (met && (!best.isPresent() || level["level"].number() > best["level"].number()))
            best = level;
    }
    return best;
}

// How many pieces may hold the buff at once; 0 means no limit. Bonuses cannot push a limited buff
// outside 1 to 255: a limit of 250 with a bonus of 10 gives 255.
double buffLimit(const Call& call, const Value& buff) {
    const double limit = buff["enchantment_limit"].number();
    if (limit <= 0)
        return 0;
    const std::string slotType = buff["slot_type"].text().empty() ? "all" : buff["slot_type"].text();
    return std::clamp(limit + bonusValue(call, "gearbuff_" + slotType + "_limit"), 1.0, kMostBuffedPieces);
}

/// Puts a timed buff on one piece of gear. A piece holds one buff: applying another replaces it, applying the same
/// starts its time again.
Value applyGearBuff(Call& call) {
    const std::string slotId = call.text("slot_id");
    const Value item = craftItemOf(call, slotId);
    const Value buff = call.row("GearBuff", "id", call.integer("gear_buff_id"));
    const std::string slotType = strings::lower(buff["slot_type"].text());
    require(slotType.empty() || slotType == "all" || slotType == gearTypeOf(call, item), "gear_buff_wrong_type");
    const Value level = unlockedBuffLevel(call, buff);
    require(level.isPresent(), "gear_buff_locked");
    const std::string buffId = buff["id"].text();
    if (const double limit = buffLimit(call, buff); limit > 0) {
        double held = 0;
        for (const auto& [key, applied] : call.player.records(std::string(kBuffClass)).fields()) {
            // The piece being buffed is left out, so renewing its buff works even at the limit.
            // Records past their end are skipped too, as they may not have been dropped yet.
            if (applied["gear_buff_id"].text() == buffId && applied["slot_id"].text() != slotId &&
                applied["end_time"].number() > call.now)
                ++held;
        }
        // With a limit of 3, two other buffed pieces let this one through and three refuse it.
        require(held < limit, "gear_buff_limit_reached");
    }
    payCosts(call, level["application_costs"]);
    std::vector<std::string> others;
    for (const auto& [key, applied] : call.player.records(std::string(kBuffClass)).fields()) {
        if (applied["slot_id"].text() == slotId)
            others.emplace_back(key);
    }
    // The record key includes the buff id, so writing a different buff would not overwrite the old
    // one; it has to be removed here. Keys are gathered first so that the loop above does not
    // remove from the records it walks.
    for (const std::string& key : others)
        call.player.remove(std::string(kBuffClass), key);
    // Counted from now, so time left on an earlier application is lost, not added.
    const double ends = call.now + level["duration"].number();
    call.player.set(std::string(kBuffClass), slotId + "." + buffId,
                    {{"slot_id", item["slot_id"]}, {"gear_buff_id", buff["id"]}, {"end_time", ends}});
    return {{"end_time", ends}};
}

/// Buffs go once their time is up or their gear is gone.
void dropEndedBuffs(Call& call) {
    std::vector<std::string> ended;
    for (const auto& [key, applied] : call.player.records(std::string(kBuffClass)).fields()) {
        // A buff ending exactly now is dropped, matching the limit count, which takes only later
        // ends as running.
        if (applied["end_time"].number() <= call.now ||
            !call.player.record("craftitem", applied["slot_id"].text()).isPresent())
            ended.emplace_back(key);
    }
    for (const std::string& key : ended)
        call.player.remove(std::string(kBuffClass), key);
}

} // namespace

// The type comes from a different column for timed gear than for the rest. It is lowercased
// because it is compared with a lowercased slot type and built into bonus names.
std::string gearTypeOf(const Call& call, const Value& item) {
    const Value definition = craftDefinitionOf(call, item);
    return strings::lower(definition[item["craft_type"].integer() == 1 ? "type"_k : "_type"_k].text());
}

void addGearRules(Rules& rules) {
    rules.onTick.push_back(dropEndedBuffs);
    rules.actions["craft/socket_gem"] = socketGem;
    rules.actions["craft/remove_gem"] = removeGem;
    rules.actions["craft/apply_gear_buff"] = applyGearBuff;
}

} // namespace veldrane::sandbox
