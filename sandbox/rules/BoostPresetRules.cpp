#include "base/Utf8.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Inventory.h"

#include <cmath>

namespace veldrane::sandbox {

// A boost preset is `empire_boost_preset` "P" (`preset_id`, `is_active`, `description`); what its slots hold is
// `empire_boost_preset_item` "P.C.S" (`item_id`, `item_type`), by preset, category and slot. How many presets there are
// and how many slots each category has are bonuses of the city.

namespace {

constexpr int kConsumable = 1;
constexpr std::size_t kLongestName = 16;
const std::string kPresets = "empire_boost_preset";
const std::string kItems = "empire_boost_preset_item";

std::string presetKey(int presetId) {
    return std::to_string(presetId);
}

std::string itemKey(int presetId, int categoryId, int slotId) {
    return presetKey(presetId) + "." + std::to_string(categoryId) + "." + std::to_string(slotId);
}

/// The preset that the call names, which must be one that the player has unlocked.
int requestedPreset(const Call& call) {
    const int presetId = call.integer("preset_id");
    require(presetId >= 1 && presetId <= bonusValue(call, "boost_preset_unlock"), "boost_preset_locked");
    return presetId;
}

Value requestedCategory(const Call& call) {
    return call.row("BoostPresetCategory", "id", call.integer("category_id"));
}

int requestedSlot(const Call& call, const Value& category) {
    const int slotId = call.integer("slot_id");
    require(slotId >= 1 && slotId <= bonusValue(call, category["bonus_uid"].text()), "boost_preset_slot_locked");
    return slotId;
}

Value buffOfItem(const Call& call, const Value& item) {
    return item["buff_uid"].isPresent() ? call.findRow("Buff", "uid", item["buff_uid"]) : Value();
}

bool sharesStack(const Value& buff, const Value& stacks) {
    for (const auto& [stack, member] : buff["stack"].fields()) {
        if (stacks[stack].truthy())
            return true;
    }
    return false;
}

/// The items placed in the preset, by record key, with their category.
std::vector<std::pair<std::string, Value>> placedItems(const Call& call, int presetId) {
    std::vector<std::pair<std::string, Value>> placed;
    const std::string prefix = presetKey(presetId) + ".";
    for (const auto& [key, record] : call.player.records(kItems).fields()) {
        if (std::string_view(key).starts_with(prefix) && record["item_id"].integer() != 0)
            placed.emplace_back(std::string(key), record);
    }
    return placed;
}

int categoryOf(const std::string& key) {
    const auto first = key.find('.');
    return Value(key.substr(first + 1, key.find('.', first + 1) - first - 1)).integer();
}

void keepPreset(Call& call, int presetId) {
    if (!call.player.record(kPresets, presetKey(presetId)).isPresent())
        call.player.set(kPresets, presetKey(presetId), {{"preset_id", presetId}, {"is_active", 0}});
}

/// Places a boost that the player owns in a slot. A boost that shares a stack with another of the category is placed
/// only when the player has agreed to replace that one, which then leaves the preset.
Value setBoost(Call& call) {
    const int presetId = requestedPreset(call);
    const Value category = requestedCategory(call);
    const int categoryId = category["id"].integer();
    const int slotId = requestedSlot(call, category);
    require(call.integer("item_type") == kConsumable, "store_invalid_item");
    const Value item = requestedItem(call);
    const Value buff = buffOfItem(call, item);
    require(buff.isPresent() && sharesStack(buff, category["stacks"]), "boost_preset_wrong_item");
    require(itemCount(call, item["uid"].text()) > 0, "userinventorycontroller_not_enough_items");
    std::vector<std::string> replaced;
    for (const auto& [key, placed] : placedItems(call, presetId)) {
        if (categoryOf(key) != categoryId || key == itemKey(presetId, categoryId, slotId))
            continue;
        const Value other = buffOfItem(call, call.findRow("FavorItem", "id", placed["item_id"]));
        if (other.isPresent() && sharesStack(other, buff["stack"]))
            replaced.push_back(key);
    }
    require(replaced.empty() || call.flag("overwrite"), "found_duplicated_boost_preset_item");
    for (const std::string& key : replaced)
        call.player.remove(kItems, key);
    keepPreset(call, presetId);
    call.player.set(kItems, itemKey(presetId, categoryId, slotId),
                    {{"item_id", item["id"]}, {"item_type", kConsumable}});
    return Value::map();
}

Value removeBoost(Call& call) {
    const int presetId = requestedPreset(call);
    const Value category = requestedCategory(call);
    const std::string key = itemKey(presetId, category["id"].integer(), call.integer("slot_id"));
    require(call.player.record(kItems, key).isPresent(), "boost_preset_nothing_to_remove");
    call.player.remove(kItems, key);
    return Value::map();
}

/// Uses every boost of the preset that the player owns. Without the player's consent, a boost that would replace a
/// running one or a boost that the player lacks stops it, as the client warns of both first.
Value activatePreset(Call& call) {
    const int presetId = requestedPreset(call);
    require(call.player.record(kPresets, presetKey(presetId)).isPresent(), "boost_preset_empty");
    std::vector<Value> owned;
    bool replaces = false;
    bool lacks = false;
    for (const auto& [key, placed] : placedItems(call, presetId)) {
        const Value item = call.findRow("FavorItem", "id", placed["item_id"]);
        const Value buff = item.isPresent() ? buffOfItem(call, item) : Value();
        if (!buff.isPresent())
            continue;
        if (itemCount(call, item["uid"].text()) <= 0) {
            lacks = true;
            continue;
        }
        for (const auto& [buffKey, running] : call.player.records("citybuff").fields()) {
            const Value other = call.findRow("Buff", "id", running["buff_id"]);
            replaces = replaces || (other.isPresent() && running["end_time"].number() > call.now &&
                                    sharesStack(other, buff["stack"]));
        }
        owned.push_back(item);
    }
    require(!owned.empty() || !lacks, "not_enough_items_for_activating_boost_preset");
    require(call.flag("overwrite") || (!replaces && !lacks), "has_already_duplicated_active_boost");
    for (const Value& item : owned) {
        takeItems(call, item["uid"].text(), 1);
        startBuff(call, item["buff_uid"].text(), item["duration"].number());
    }
    for (const auto& [key, preset] : call.player.records(kPresets).fields())
        call.player.set(kPresets, std::string(key), {{"is_active", Value(key).integer() == presetId ? 1 : 0}});
    return Value::map();
}

Value resetPreset(Call& call) {
    const int presetId = requestedPreset(call);
    require(call.player.record(kPresets, presetKey(presetId)).isPresent(), "boost_preset_empty");
    for (const auto& [key, placed] : placedItems(call, presetId))
        call.player.remove(kItems, key);
    return Value::map();
}

Value setDescription(Call& call) {
    const int presetId = requestedPreset(call);
    const std::string name = call.text("description");
    require(utf8::isValid(name) && utf8::length(name) <= kLongestName, "boost_preset_name_too_long");
    keepPreset(call, presetId);
    call.player.set(kPresets, presetKey(presetId), {{"description", name}});
    return Value::map();
}

} // namespace

void addBoostPresetRules(Rules& rules) {
    rules.actions["boost_preset/set_boost"] = setBoost;
    rules.actions["boost_preset/remove_boost"] = removeBoost;
    rules.actions["boost_preset/activate_preset"] = activatePreset;
    rules.actions["boost_preset/reset"] = resetPreset;
    rules.actions["boost_preset/set_description"] = setDescription;
}

} // namespace veldrane::sandbox
