/*
 * Answers questions about a cave from its definition: the monster at a slot, the cost of a run and
 * its image, the unlock state, and the time left in its event. Where a field or definition is
 * missing, the methods give null, an empty result or a default. Small readers for monster, map and
 * ability animation rows follow.
 */
#include "game/modes/caves/alliance/AlliancePrizeCaveDef.h"

#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveSheets.h"
#include "game/rules/requirements/RequirementResult.h"
#include "game/rules/requirements/Requirements.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

// The level's table runs from monster uid to slot, so the search goes over the values: with a at 1
// and b at 2, slot 2 gives b. An entry without a number matches no slot, not even 0.
const AlliancePrizeCaveMonsterDef* AlliancePrizeCaveDef::getMonsterAtSlot(const Value& levelId, int slot) const {
    const std::optional<double> number = levelId.optionalNumber();
    if (!number)
        return nullptr;
    for (const auto& [uid, at] : level(static_cast<int>(*number)).field("monsters"_k).fields()) {
        if (at.optionalNumber() == slot)
            return AlliancePrizeCaveMonsterDef::GetByUID(uid);
    }
    return nullptr;
}

// Only the first entry of the costs is used, so a cave with several still asks for one. Without
// costs the uid stays unset, which callers test.
AlliancePrizeCaveDef::RunCost AlliancePrizeCaveDef::getCaveRunCost() const {
    const CountMap costs = run_costs();
    if (costs.empty())
        return {};
    return {.uid = costs.begin()->first, .amount = costs.begin()->second};
}

std::string AlliancePrizeCaveDef::getCaveCostImage() const {
    const RunCost cost = getCaveRunCost();
    if (!cost.uid)
        return {};
    // A currency is tried before an item, and one without an image falls through to the next.
    if (const IDisplayable* currency = Currency::GetByUID(*cost.uid); currency && !currency->getImage().empty())
        return currency->getImage();
    if (const FavorItem* item = FavorItem::GetByUID(*cost.uid); item && !item->getImage().empty())
        return item->getImage();
    return {};
}

bool AlliancePrizeCaveDef::meetUnlockRequirements() const {
    return Requirements::checkRequirements(unlock_requirements()).passed();
}

// Levels count from 1 and include upTo, capped at the cave's total: upTo 10 in a cave of 4 levels
// counts levels 1 to 4, and 0 gives 0.
int AlliancePrizeCaveDef::getMonsterCountUpToCaveLevel(int upTo) const {
    int count = 0;
    for (int number = 1; number <= upTo && number <= levelTotal(); ++number)
        for ([[maybe_unused]] const auto& monster : level(number).field("monsters"_k).fields())
            ++count;
    return count;
}

// An unknown event or kind gives 0, while an event that is past its end gives a negative number,
// so callers should test for more than 0.
double AlliancePrizeCaveDef::GetEventRemainingTime(int eventId, int eventKind) {
    if (eventId <= 0)
        return 0;
    if (eventKind == kRegularEvent) {
        const Ref<GameEvents> event = GameEvents::Get(eventId);
        return event ? event->end_time() - serverTime() : 0;
    }
    if (eventKind == kExpertEvent) {
        const Ref<GameEventSolo> event = GameEventSolo::Get(std::to_string(eventId));
        return event ? event->getEndTime() - serverTime() : 0;
    }
    return 0;
}

std::optional<double> AlliancePrizeCaveMonsterDef::attackFps() const {
    return field("anim_fps_opts"_k)["attack"_k].optionalNumber();
}

// Takes the list only with exactly three entries; anything else gives 1, 1, 1 and is not read in
// part.
std::array<double, 3> AlliancePrizeCaveMapDef::scale() const {
    const Value given = field("scale"_k);
    if (!given.isList() || given.size() != 3)
        return {1, 1, 1};
    return {given.at(0).number(), given.at(1).number(), given.at(2).number()};
}

Fields AlliancePrizeCaveAbilityAnimationSetDef::scene_effect(Key kind) const {
    return Fields(field("scene_effect"_k)[kind]);
}

// Both uids have to match, and the first such row wins. There is no fallback from a hero's own row
// to a general one, so a caller that wants it has to ask again.
const AlliancePrizeCaveAbilityAnimationSetDef*
AlliancePrizeCaveAbilityAnimationSetDef::Find(std::string_view abilityUid, std::string_view heroUid) {
    for (const AlliancePrizeCaveAbilityAnimationSetDef* row : GetAll()) {
        if (row->ability_uid() == abilityUid && row->custom_hero_uid() == heroUid)
            return row;
    }
    return nullptr;
}

} // namespace veldrane
