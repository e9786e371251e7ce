/*
 * Turns updates of a research record into its level, its running timer, a toast and a reward
 * popup. An update passes through `_update`, which judges completion against the old state, stores
 * the new one, rebuilds the cached row and uid, and then adjusts a set of running keys shared by
 * the records. `GetActive` reads that set, so `_update` and `_delete` must both keep it in step.
 * The level, power and tier queries derive their answers from the stored fields and the research's
 * sheet rows.
 */
#include "game/research/EmpireResearch.h"

#include "base/Runtime.h"
#include "framework/data/Delta.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/hud/PopupHelper.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/definition/FavorItemConstants.h"
#include "game/military/heroes/EmpireHeroSlot.h"
#include "platform/app/ServerTime.h"

#include <set>

namespace veldrane {

namespace {

/// The keys of the records whose end lay ahead at their last update.
struct ActiveSet {
    std::set<std::string, std::less<>> keys;
};

// The set holds keys and not records, so a reader has to look each record up again.
std::set<std::string, std::less<>>& activeKeys() {
    return Runtime::get<ActiveSet>().keys;
}

bool carriesEnds(const Delta& what) {
    return what.field("ends"_k).truthy();
}

/// Whether the update says that no level runs: it clears `ends`, or is a whole record without it.
bool clearsEnds(const Delta& what) {
    return what.has("ends"_k) ? !carriesEnds(what) : what.isWhole();
}

} // namespace

int EmpireResearch::GetLevel(std::string_view researchIdOrUid) {
    const Research* definition = Research::Find(researchIdOrUid);
    const Ref<EmpireResearch> record = definition ? Get(definition->id()) : nullptr;
    if (!record)
        return 0;
    // While a level runs the stored level is the target, so a running level 4 counts as 3 here.
    if (record->starts().value_or(0) > 0) {
        // A research of one level whose `level_old` is above 1 still counts as level 1 while it
        // runs, where the subtraction below would turn a stored 1 into 0.
        if (definition->getMaxLevel() == 1 && record->integer("level_old"_k) > 1)
            return 1;
        return record->level() - 1;
    }
    return record->level();
}

std::vector<Ref<EmpireResearch>> EmpireResearch::GetActive() {
    std::vector<Ref<EmpireResearch>> active;
    for (const std::string& key : activeKeys()) {
        if (const Ref<EmpireResearch> record = Get(key))
            active.push_back(record);
    }
    return active;
}

int EmpireResearch::NumMastered() {
    int mastered = 0;
    for (const Ref<EmpireResearch>& record : GetAll()) {
        const Research* definition = record->research();
        // The condition adds 1 or 0. `definition` is tested first because the sheet may lack the
        // research, and both its uid and its id are read through it.
        mastered += definition &&
                    GetLevel(definition->uid()) >= Research::MaxLevelForResearch(std::to_string(definition->id()));
    }
    return mastered;
}

void EmpireResearch::DisplayLevelupReward(const Fields& levelRow) {
    if (!levelRow.exists() || !levelRow.has("display_rewards"_k))
        return;
    std::string chest;
    Value extraItems = Value::map();
    // An item with contents becomes the chest, the last one if there are several, and the others
    // become extras. A row with one chest and 5 of a plain item gives the popup the chest's uid
    // and that item with amount 5. Unknown items and amounts of 0 or less are dropped.
    for (const auto& [uid, amount] : levelRow.counts("display_rewards"_k)) {
        const FavorItem* item = FavorItem::GetByUID(uid);
        if (!item || amount <= 0)
            continue;
        if (!item->contents().empty())
            chest = uid;
        else
            extraItems.set(Key(uid), amount);
    }
    if (chest.empty())
        return;
    // A study that ends while the player reads a page shows its chest once the pages have gone.
    PopupHelper::showOutsidePages(
        [params = Value{{"reward_title", "research_reward_chest_title"},
                        {"reward_tip", "research_reward_chest_tip"},
                        {"uid", chest},
                        {"extra_items", extraItems}}] { Popup::LoadModal("reward_chest_popup.rml", params); });
}

std::vector<std::string> EmpireResearch::getSpeedupTypes(std::optional<int> researchId) {
    const Research* definition = researchId ? Research::Get(*researchId) : nullptr;
    if (definition) {
        // A list of the research's own replaces the defaults entirely; the two are not merged.
        if (std::vector<std::string> own = definition->cardSpeedupTypes(); !own.empty())
            return own;
    }
    return {std::string(FavorItemConstants::kTypeSpeedUp), std::string(FavorItemConstants::kTypeEmpireResearchSpeedup),
            std::string(FavorItemConstants::kTypeEmpireDungeonSpeedup)};
}

// Must stay in step with `getSpeedupTypes`: true exactly when that method falls back to its
// defaults.
bool EmpireResearch::CanUseDefaultSpeedup(std::optional<int> researchId) {
    const Research* definition = researchId ? Research::Get(*researchId) : nullptr;
    return !definition || definition->cardSpeedupTypes().empty();
}

bool EmpireResearch::isActive() const {
    return completion_time() > serverTime();
}

// Reads the row of the completed level, so a level in progress adds no power while `ends` is set.
double EmpireResearch::getPower() const {
    const Research* definition = research();
    return definition ? definition->levelData(getMaxUnlockedLevel()).number("power"_k) : 0;
}

std::vector<std::string> EmpireResearch::getItemSpeedupTiers() const {
    const Research* definition = research();
    // With level 5 running, the unlocked level is 4 and the tiers are those of 5; with level 5
    // finished, they are those of 6.
    return definition ? definition->speedupTiers(getMaxUnlockedLevel() + 1) : std::vector<std::string>();
}

std::optional<std::string> EmpireResearch::getMaxSpeedupTier() const {
    std::vector<std::string> tiers = getItemSpeedupTiers();
    // Takes the first entry, so it relies on `speedupTiers` listing the highest tier first.
    return tiers.empty() ? std::nullopt : std::optional(std::move(tiers.front()));
}

std::optional<std::string> EmpireResearch::getCategory() const {
    const Research* definition = research();
    return definition ? std::optional(definition->category()) : std::nullopt;
}

bool EmpireResearch::isDungeonMastery() const {
    const Research* definition = research();
    return definition && definition->isDungeonMastery();
}

Value EmpireResearch::getField(Key key) const {
    if (key == "definition"_k)
        return _definition.values();
    if (key == "uid"_k)
        return _uid;
    return SyncedData::getField(key);
}

/// Judged before the update is taken. Only the server's word counts, so that a level whose completion the client
/// predicted still gets its reward when the server confirms it.
bool EmpireResearch::completes(const Delta& what) const {
    if (!what.isFromServer())
        return false;
    // Without a stored level there is nothing to compare with, so the update itself must show a
    // finished level: a start time, but neither a completion time above 0 nor an end.
    if (!has("level"_k)) {
        return what.has("start_time"_k) && what.number("completion_time"_k) <= 0 && !carriesEnds(what);
    }
    if (what.has("level"_k) && what.integer("level"_k) < level())
        return false;
    // Asks `_syncedEnds` and not `ends()`, because a prediction may already have cleared the
    // latter when the server confirms.
    return clearsEnds(what) && _syncedEnds.value_or(0) > 0;
}

bool EmpireResearch::_update(const Delta& what) {
    // Has to run before the base class stores the update, since it compares the new values with
    // the old level and the old end.
    const bool completed = completes(what);
    if (!SyncedData::_update(what))
        return false;
    // A partial update that does not mention `ends` leaves the remembered end as it was.
    if (what.isFromServer() && (what.has("ends"_k) || what.isWhole()))
        _syncedEnds = carriesEnds(what) ? optionalNumber("ends"_k) : std::nullopt;

    // From here on `level()` is the new level, so the cached row and uid follow it. Both are empty
    // when the sheet has no such row.
    const Research* definition = research();
    _definition = definition ? definition->levelData(level()) : Fields();
    _uid = _definition.exists() && definition ? definition->uid() : std::string();

    // Once per level, however often the server repeats itself.
    if (completed && level() != _rewardedLevel) {
        _rewardedLevel = level();
        DisplayLevelupReward(_definition);
    }

    // An end that equals the current time leaves the set unchanged.
    const std::optional<double> end = ends();
    if (!end || *end < serverTime())
        activeKeys().erase(key());
    else if (*end > serverTime())
        activeKeys().insert(key());

    // With an end, the three fields are predicted to turn false at that time, which finishes the
    // level locally. Without one, the prediction is withdrawn and the hero slots and building
    // queue entries held for this research are released.
    if (end) {
        _predict(*end, {{"city", false}, {"starts", false}, {"ends", false}});
    } else {
        _unpredict();
        removeHeldModels();
    }
    return true;
}

void EmpireResearch::_onPrediction() {
    SyncedData::_onPrediction();
    const Research* definition = research();
    if (!definition)
        return;
    const std::string_view toast =
        definition->isDungeonMastery() ? "toasts_dungeonmastery_complete" : "toasts_research_complete";
    Toasts::pushToast(
        std::string(toast) + "_title",
        DisplayText(std::string(toast) + "_description", {{"research_name", definition->localizedName()}}),
        definition->getImage());
}

// The cleanup comes before the base class deletes the record, as it still needs the record and its
// key. A key left in the set would be looked up in vain by each later `GetActive`.
void EmpireResearch::_delete() {
    removeHeldModels();
    activeKeys().erase(key());
    SyncedData::_delete();
}

void EmpireResearch::removeHeldModels() const {
    EmpireHeroSlot::DeleteForModel(*this);
    CityBuildingQueue::DeleteForModel(*this);
}

} // namespace veldrane
