/*
 * Handles the levels of gear sets: what each level costs, how far the player has got, and which
 * popup the experience button opens. A gear set names its level track by uid, and the player's
 * level and experience come from a separate record; a set without that record stands at level 0.
 * GetFormattedData combines the two into one of three states, and XpButtonClicked turns that state
 * into the unlock item popup, the maxed message or the experience store.
 * GetMaxAdditionalLevelResult works separately from these and tells how many levels a VIP bonus
 * lets the player gain at once.
 */
#include "game/crafting/SetGearLevelManager.h"

#include "base/Numbers.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/app/GameUtils.h"
#include "game/app/utils/TextUtils.h"
#include "game/city/Empire.h"
#include "game/crafting/CraftChecks.h"
#include "game/crafting/CraftSet.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/rules/requirements/Requirements.h"

#include <algorithm>

namespace veldrane {

// Levels count from 1 while the list counts from 0, so level 1 reads entry 0. The check comes
// first because level 0 is an ordinary input here: it is where a set without progress stands.
Fields SetGearLevelingBonus::getLevelData(int level) const {
    const Value levels = field("set_gear_level"_k);
    if (level < 1 || static_cast<std::size_t>(level) > levels.size())
        return {};
    return Fields(levels.at(static_cast<std::size_t>(level - 1)));
}

// Searches from the top for the highest level marked as teaser maximum, passing over levels whose
// feature is switched off. If no marked level is open, the last level of the track is the answer.
int SetGearLevelingBonus::getTeaserMaxLevel() const {
    for (int level = getMaxLevel(); level >= 1; --level) {
        const Fields record = getLevelData(level);
        const std::string gate = record.text("feature"_k);
        if (!gate.empty() && !GameFeatureProvince::isActive(gate))
            continue;
        if (record.flag("teaser_max"_k) && record.number("teaser_max"_k, 1) != 0)
            return record.integer("level"_k, level);
    }
    return getMaxLevel();
}

// Costs are stored as running totals, so the price of a stretch is the total at its end minus the
// total at its start. With 2 keys by level 3 and 5 by level 4, going from 3 to 4 needs 3. From
// level 0 nothing is subtracted, and at the last level the result is empty.
CountMap SetGearLevelingBonus::getUnlockCostForNextXLevel(int currentLevel, int count) const {
    const int end = std::min(getMaxLevel(), currentLevel + count);
    const CountMap before = getLevelData(currentLevel).counts("accumulated_unlock_costs"_k);
    CountMap needed;
    for (const auto& [uid, total] : getLevelData(end).counts("accumulated_unlock_costs"_k)) {
        const auto had = before.find(uid);
        const double rest = total - (had == before.end() ? 0 : had->second);
        if (rest != 0)
            needed[uid] = rest;
    }
    return needed;
}

namespace SetGearLevelManager {

namespace {

const SetGearLevelingBonus* trackOf(const StaticData& gearSet) {
    return SetGearLevelingBonus::GetByUID(gearSet.text("set_level_uid"_k));
}

struct Progress {
    int level = 0;
    double total = 0;
};

// Without an experience record both values are 0, which callers treat as a set not yet started.
Progress progressOf(const StaticData& gearSet) {
    const Ref<EmpireSetGearExp> exp = EmpireSetGearExp::Get(gearSet.id());
    return exp ? Progress{exp->current_level(), exp->total_xp()} : Progress{};
}

} // namespace

std::optional<FormattedData> GetFormattedData(const StaticData& gearSet, int levelCanUpgrade) {
    const SetGearLevelingBonus* track = trackOf(gearSet);
    if (!track)
        return std::nullopt;
    const Progress progress = progressOf(gearSet);
    FormattedData data{.gear_set_name = localize(gearSet.text("name"_k)),
                       .gear_img = gearSet.text("image"_k),
                       .level_text = localize("setgearlevel_level", {{"level", comma_format(progress.level)}}),
                       .curr_level = progress.level,
                       .curr_xp = progress.total,
                       .level_bonus = track};
    // At the last level this equals the current level, which is how the maxed state is told apart
    // below.
    data.next_level = std::min(track->getMaxLevel(), progress.level + levelCanUpgrade);
    data.curr_data = track->getLevelData(progress.level);
    data.next_data = track->getLevelData(data.next_level);
    data.start_xp = data.curr_data.number("exp"_k);
    data.next_xp = data.next_data.number("exp"_k);
    data.level_icon = data.curr_data.nonEmptyText("icon"_k).value_or("set_bonus_level_01.png");
    // Enough experience for the next level while the level itself has not moved means that the
    // unlock items are what is missing, so the state is item gated. Without a next level it is
    // maxed. The default state, unlocked, stays when experience is still short.
    if (progress.total >= data.next_xp) {
        data.xp_progress = 1;
        data.state = data.next_level == progress.level ? STATE_MAXED : STATE_ITEM_GATED;
        data.xp_text = localize(data.state == STATE_MAXED ? "setgearlevel_maxed_xp" : "setgearlevel_item_gated");
        return data;
    }
    const double span = data.next_xp - data.start_xp;
    // Progress counts from the start of the current level. With a start of 100, a next level at
    // 300 and a total of 150, the bar stands at 0.25 and the text shows 50 of 200. A span of 0 or
    // less gives 0 instead of a division.
    data.xp_progress = span > 0 ? (progress.total - data.start_xp) / span : 0;
    data.xp_text =
        localize("xp_string", {{"current", comma_format(progress.total - data.start_xp)}, {"max", comma_format(span)}});
    return data;
}

// Returns the first cost entry that is a known favor item and ignores the rest, so a level is
// expected to need one kind of item. The item is null when there is none.
UnlockItem GetUnlockFavorItemAndCount(const SetGearLevelingBonus& levelBonus, int currentLevel) {
    for (const auto& [uid, count] : levelBonus.getUnlockCost(currentLevel)) {
        if (const FavorItem* item = FavorItem::GetByUID(uid))
            return {item, count};
    }
    return {};
}

// Has a side effect: a failed check opens an error popup, so this is not suited to a silent test.
bool CheckSetGearRequirement(const StaticData& gearSet) {
    if (CraftSet::GetCraftSetsInInventory().contains(gearSet.id()))
        return true;
    CommonPopups::Error({.title = "no_set_gear_in_inventory_title", .description = "no_set_gear_in_inventory_desc"});
    return false;
}

void XpButtonClicked(const StaticData& gearSet) {
    const std::optional<FormattedData> data = GetFormattedData(gearSet);
    // The order matters: a set without levels returns quietly before the gear check can open its
    // popup.
    if (!data || !CheckSetGearRequirement(gearSet))
        return;
    switch (data->state) {
    case STATE_ITEM_GATED: ShowItemGatePopup(*data, gearSet); return;
    case STATE_MAXED: ShowMaxedPopup(); return;
    case STATE_UNLOCKED: LoadXpStore(gearSet); return;
    }
}

void ShowItemGatePopup(const FormattedData& data, const StaticData& gearSet) {
    if (!data.level_bonus)
        return;
    const UnlockItem unlock = GetUnlockFavorItemAndCount(*data.level_bonus, data.curr_level);
    if (!unlock.item)
        return;
    // No inventory record means that the player owns none of the item.
    const Ref<EmpireInventory> owned = EmpireInventory::GetByItemId(unlock.item->id());
    const double have = owned ? owned->item_count() : 0;
    Value params{{"item_id", unlock.item->uid()},
                 {"title", localize("set_gear_item_gate_title")},
                 {"description", localize("set_gear_item_gate_desc", {{"name", localize(unlock.item->getName())},
                                                                      {"count", comma_format(unlock.count)}})}};
    // The same popup serves two cases. With enough items its use button sends the unlock request;
    // otherwise a gold button leads to the store.
    if (have >= unlock.count) {
        // The callback runs later, when the popup is used, so it keeps the set's id by value and
        // no reference to gearSet.
        params.set("custom_use_callback"_k, scriptValue([setId = gearSet.id()](const Value& popup) {
                       NetController::GetInstance().netRequest(
                           {.controller = "craft", .action = "unlock_gearset_level_v2", .params = {{"id", setId}}});
                       if (const auto document = popup.as<UIDocument>())
                           document->Close();
                   }));
    } else {
        params.set("use_custom_gold_btn"_k, true);
        params.set("gold_btn_label"_k, localize("store_btn"));
        params.set("gold_btn_callback"_k, scriptValue([] { ItemShop::OpenGoldStore(); }));
    }
    PageView::LoadModal("single_item_popup", params);
}

void ShowMaxedPopup() {
    CommonPopups::Message({.title = "set_gear_refinement_title",
                           .description = "set_gear_refinement_maxed",
                           .buttons = {{.text = "btn_ok"}}});
}

void LoadXpStore(const StaticData& gearSet) {
    loadStorePopup({{"title", "set_gear_refinement_title"},
                    {"favor_type", FavorItem::kTypeSetGearXP},
                    {"owner_obj", &gearSet},
                    {"no_item_desc", "set_gear_no_xp_item_desc"}});
}

void UseSetGearXPItem(const StaticData& gearSet, bool buy, NetCallback callback, NetErrorCallback onError, int itemId) {
    NetController::GetInstance().netRequest(
        {.controller = "inventory",
         .action = "use_set_gear_xp_item_v2",
         .params = {{"item_id", itemId}, {"buy", buy}, {"id", gearSet.id()}, {"item_count", 1}},
         .callback = std::move(callback),
         ._onError = std::move(onError),
         ._noqueue = true});
}

double GetVipAdditionalLevel() {
    if (!GameFeatureProvince::isActive(VIP_LEVEL_UP_FEATURE))
        return 0;
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->getBonus(VIP_LEVEL_UP_ENABLED_BONUS) : 0;
}

AdditionalLevels GetMaxAdditionalLevelResult(const StaticData* gearSet) {
    // Fractions are cut off, so a bonus of 2.9 gives 2 levels.
    int n = static_cast<int>(GetVipAdditionalLevel());
    if (n <= 0)
        return {};
    const SetGearLevelingBonus* track = gearSet ? trackOf(*gearSet) : nullptr;
    // Without a set or a track there is nothing to measure against, so the full VIP count is
    // returned unchecked.
    if (!track)
        return {.level_count = n};
    const Progress progress = progressOf(*gearSet);
    // The teaser maximum limits the gain: at level 8 with a maximum of 10, a bonus of 5 becomes 2.
    // If nothing is left, is_defined_max tells the caller that the ceiling is the reason, not
    // missing experience or items.
    n = std::min(n, track->getTeaserMaxLevel() - progress.level);
    if (n <= 0)
        return {.level_count = 0, .is_defined_max = true};
    const auto itemsOwned = [&](int target) {
        return !Requirements::CheckGearLevelItemRequirements(*track, progress.level, target).failure;
    };
    int low = progress.level + 1;
    int high = progress.level + n;
    // The halving relies on both tests staying failed once they fail, so needed experience and
    // unlock items must not shrink at higher levels. From level 3 with 4 levels allowed and level
    // 5 reachable, it tries 5, then 6, and ends with high at 5, a gain of 2.
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (progress.total < track->getLevelData(mid).number("exp"_k) || !itemsOwned(mid))
            high = mid - 1;
        else
            low = mid + 1;
    }
    // The search ends with `high` on the highest level that both the experience and the unlock items reach, or on
    // the current level when none does; so a set at level 0 that lacks the experience of level 1 takes none.
    return {.level_count = std::max(0, high - progress.level)};
}

} // namespace SetGearLevelManager

} // namespace veldrane
