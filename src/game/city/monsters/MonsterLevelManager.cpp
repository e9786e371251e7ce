/*
 * Drives what a player sees and sends while raising a monster: its progress, the reason why a
 * level is locked, and the steps of a rank-up. The instance methods work on the one monster given
 * to the constructor and reach its static data through kind(). The static ones need no such
 * monster and serve other screens too. Level changes are only requested over the network here; no
 * method alters the monster itself.
 */
#include "game/city/monsters/MonsterLevelManager.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/GameUtils.h"
#include "game/app/utils/BonusText.h"
#include "game/city/monsters/MonsterScreens.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <algorithm>

namespace veldrane {

namespace {

void showMessage(std::string_view title, std::string_view description) {
    CommonPopups::Message({.title = title, .description = description, .buttons = {{.text = "btn_ok"}}});
}

} // namespace

// The benefits sit one table deeper than the other entries, under "benefits" in both "curr_data"
// and "next_data".
Value MonsterLevelManager::XpData::toValue() const {
    return {{"curr_level", curr_level},
            {"next_level", next_level},
            {"curr_data", {{"benefits", Counts::toValue(curr_data)}}},
            {"next_data", {{"benefits", Counts::toValue(next_data)}}},
            {"xp_perentage", xp_perentage},
            {"xp_text", xp_text}};
}

// Plays one animation per call and hands the rest to its document. With animations A and B, the
// first call opens A with B left over, the second opens B with nothing left, and the third opens
// the rank's chest_open_animation. That last step also comes early, with names still left, once
// the animation just shown is the rank's own chest_animation. The rank travels as a pointer, so it
// must outlive the popups.
void MonsterLevelManager::LoadAnimation(const Value& resp, const std::vector<std::string>& animations,
                                        const MonsterRank& target_rank,
                                        const std::optional<std::string>& last_animation) {
    // Without a last_animation the comparison is false, so a first call with a filled list starts
    // at its front.
    if (animations.empty() || last_animation == target_rank.chest_animation()) {
        Popup::LoadModal(target_rank.chest_open_animation(), {{"resp", resp}});
        return;
    }
    Value rest = Value::list();
    for (std::size_t index = 1; index < animations.size(); ++index)
        rest.push(animations[index]);
    Popup::LoadModal(
        animations.front(),
        {{"resp", resp}, {"animations", rest}, {"target_rank", &target_rank}, {"last_animation", animations.front()}});
}

void MonsterLevelManager::RenderMonsterBenefitCell(std::string_view rank_uid, int level, UIDocument& document) {
    const MonsterRank* rank = MonsterRank::GetByUID(rank_uid);
    if (!rank || !rank->toggle()) {
        log::error("The monster rank %s is unknown", rank_uid);
        return;
    }
    const Subtree cell(&document);
    cell.setText("tier_text", comma_format(rank->tier()) + " " + localize(rank->getName()));
    cell.setImage("monster_img", rank->toggle()->preview_image());

    // Held until the function returns, so that it spans the clearing and refilling of the rows.
    const rml::LayoutLock lock(&document);
    ListBenefits(cell, rank->toggle()->getLevelBenefits(level));
}

void MonsterLevelManager::ListBenefits(const Subtree& cell, const CountMap& benefits) {
    // Cleared first, so that filling the same cell again replaces the rows instead of adding to
    // them.
    cell.removeChildren("boost_container");
    for (const auto& [uid, value] : benefits) {
        if (const NamedBonus* bonus = NamedBonus::GetByUID(uid)) {
            const Subtree row = cell.appendComponent("boost_container", "monster_benefit_row");
            row.setLocalizedText("boost_name", bonus->name());
            row.setText("boost_value", localizeBonusByUnit(value, bonus->unit(), true));
        }
    }
}

std::vector<MonsterLevelManager::RankEntry> MonsterLevelManager::GetSortedRanksData(const CountMap& monster_ranks,
                                                                                    std::string_view max_rank_uid) {
    std::vector<RankEntry> entries;
    for (const auto& [uid, count] : monster_ranks) {
        if (const MonsterRank* rank = MonsterRank::GetByUID(uid))
            entries.push_back({uid, count, rank->tier(), rank->getImage(), rank->getName(), rank->particle_effect(),
                               rank->chest_background_class()});
    }
    // False sorts before true, which puts the chosen rank in front, and the negated tier puts
    // higher tiers earlier. Tiers 1, 2 and 3 with tier 2 chosen come out as 2, 3, 1. If the chosen
    // rank is not among the entries, the order is by tier alone.
    sortBy(entries, [&](const RankEntry& entry) { return std::pair(entry.uid != max_rank_uid, -entry.tier); });
    return entries;
}

void MonsterLevelManager::ShowMaxLevelPopup() {
    showMessage("monster_toggle_title", "monster_max_level_desc");
}

void MonsterLevelManager::ShowLevelLockedByTierPopup() {
    showMessage("monster_toggle_title", "monster_max_tier_desc");
}

void MonsterLevelManager::ShowMoreIntelClicked() {
    showMessage("monster_toggle_leveling_more_intel_title", "monster_toggle_leveling_more_intel_desc");
}

// The causes of a lock are tried in turn: last level, tier limit, then the unlock costs. A lock
// without costs is lifted by a request at once, while one with costs asks for the item. The error
// function runs after each of these, even when a request was sent. It may be empty, but the
// success function is called unchecked and must be set.
void MonsterLevelManager::addExpClicked(const std::function<void()>& success_function,
                                        const std::function<void()>& error_function) const {
    const CityMonsterToggle& monster = *city_monster_toggle;
    if (!monster.isLevelLocked()) {
        success_function();
        return;
    }
    if (monster.isMaxLevel())
        ShowMaxLevelPopup();
    else if (monster.isLevelLockedByTier())
        ShowLevelLockedByTierPopup();
    else if (monster.getUnlockCosts().empty())
        forcedLevelUp();
    else
        showUnlockedItemPopup();
    if (error_function)
        error_function();
}

void MonsterLevelManager::forcedLevelUp() const {
    NetController::GetInstance().netRequest({.controller = "monster_march",
                                             .action = "forced_level_up",
                                             .params = {{"toggle_id", city_monster_toggle->toggle_id()}}});
}

MonsterLevelManager::XpData MonsterLevelManager::getXpData() const {
    const CityMonsterToggle& monster = *city_monster_toggle;
    const MonsterLevel current = monster.getMonsterToggleLevel();
    // Capped at the last level: a monster at 10 of 10 gets level 10 again, so both halves of the
    // data describe the same level.
    const MonsterLevel next =
        kind().getMonsterToggleLevel(std::min(monster.current_level() + 1, kind().getMaxToggleLevel()));
    const bool isFull = monster.isLevelLocked();
    // A locked monster shows a full bar whatever it holds. Otherwise the share is counted from
    // zero experience and not from the start of the current level, since exp() is a total: 300
    // held towards 1,200 gives 0.25.
    const double held = isFull ? next.exp() : monster.total_xp();
    return {.curr_level = current.level(),
            .next_level = next.level(),
            .curr_data = kind().getTotalBenefits(current.level(), monster.getMonsterRank()),
            .next_data = kind().getTotalBenefits(next.level(), monster.getMonsterRank()),
            .xp_perentage = isFull ? 1 : held / next.exp(),
            .xp_text = comma_format(held) + "/" + comma_format(next.exp())};
}

// Passes no `monster_toggle`, so the popup takes its title from here and leaves its monster
// section out.
void MonsterLevelManager::showMaxBenefitsClicked() const {
    Popup::LoadModal(MonsterToggleBenefitsPopupVariant::kDocument,
                     {{"title", kind().getName()}, {"benefits", Counts::toValue(kind().getMaxBenefits())}});
}

void MonsterLevelManager::showStorePopup() const {
    loadStorePopup({{"title", "monster_xp_store_title"},
                    {"favor_type", FavorItem::kTypeMarchMonsterXP},
                    {"no_item_desc", "monster_no_xp_item_desc"},
                    {"owner_obj", &kind()},
                    {"tip", localize("monster_xp_tip")}});
}

// Works from the first entry of the costs alone. It can be called without addExpClicked(), which
// is why empty costs are handled here too: they are logged like an unknown item, and no popup
// opens.
void MonsterLevelManager::showUnlockedItemPopup() const {
    const CountMap costs = city_monster_toggle->getUnlockCosts();
    const FavorItem* item = costs.empty() ? nullptr : FavorItem::GetByUID(costs.begin()->first);
    if (!item) {
        log::error("The next level of the monster %s names no known item", city_monster_toggle->key());
        return;
    }
    const double needed = costs.begin()->second;
    Value params{
        {"item_id", item->uid()},
        {"title", localize("monster_levelup_gate_title")},
        {"description", localize("monster_levelup_gate_desc", {{"name", item->localizedName()}, {"count", needed}})}};
    // Holding exactly the amount is enough: with 3 needed, 3 held offers the unlock and 2 held
    // offers the gold store.
    if (item->getCount() >= needed) {
        // Captures the id by value instead of this manager, which may be gone by the time the
        // player presses the button.
        params.set("custom_use_callback"_k, scriptValue([id = city_monster_toggle->toggle_id()](const Value& popup) {
                       NetController::GetInstance().netRequest({.controller = "monster_march",
                                                                .action = "unlock_march_monster_level",
                                                                .params = {{"toggle_id", id}, {"level_count", 1}}});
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

// Looked up on each call, so the methods that use it throw for a monster of unknown kind instead
// of handling null themselves.
const MonsterToggle& MonsterLevelManager::kind() const {
    const MonsterToggle* toggle = city_monster_toggle->toggle();
    if (!toggle)
        throw ScriptError("The monster " + city_monster_toggle->key() + " is of no known kind");
    return *toggle;
}

} // namespace veldrane
