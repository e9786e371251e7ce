/*
 * Registers how a dungeon boost potion is used. Register adds a one-entry table to the primary use
 * flows, and its handler either asks for confirmation before a boost is replaced or dispatches the
 * use at once.
 */
#include "game/modes/dungeon/DungeonItemUses.h"

#include "game/items/catalogue/use/FavorItemVariant.h"
#include "game/items/catalogue/use/UseTables.h"
#include "game/modes/dungeon/model/DungeonBoosts.h"

namespace veldrane::DungeonItemUses {

namespace {

using namespace UseSteps;

void requestUseDungeonBoostPotion(const Use& use) {
    // Without a current boosts record there is nothing to replace, so the use is dispatched
    // without a prompt.
    const Ref<DungeonBoosts> boosts = DungeonBoosts::current();
    const FavorItem* replaced = boosts ? boosts->getBoostItemToReplace() : nullptr;
    if (replaced && !FavorItemVariant::NO_PROMPT_PRE_BOOST_REPLACE)
        confirmReplacement(use, replaced->getName(), use.item().getName());
    else
        dispatch(use);
}

constexpr UseTables::Entry kPrimaryFlows[] = {
    {FavorItem::kTypeDungeonBoostPotion, requestUseDungeonBoostPotion},
};

} // namespace

void Register() {
    UseTables::Add(UseTables::Table::PrimaryFlow, kPrimaryFlows);
}

} // namespace veldrane::DungeonItemUses
