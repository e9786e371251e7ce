/*
 * Gives access to the current dungeon hero record and to consumable counts, with defaults when
 * there is no record. An arriving update can also complete a dungeon entry that is still pending.
 */
#include "game/modes/dungeon/model/DungeonHero.h"

#include "game/items/catalogue/FavorItem.h"
#include "game/modes/dungeon/model/DungeonBoosts.h"
#include "game/modes/dungeon/model/DungeonConsumable.h"
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"

namespace veldrane {

std::map<int, int> DungeonHero::ability_timestamps() const {
    std::map<int, int> stamps;
    for (const auto& [slot, round] : field("ability_timestamps"_k).fields()) {
        // The slots arrive as text keys; one that does not parse as an integer is skipped.
        if (const std::optional<int> index = Value(std::string(slot)).optionalInteger())
            stamps[*index] = round.integer();
    }
    return stamps;
}

bool DungeonHero::_update(const Delta& what) {
    // The base update comes first, so the record is updated before finishEnterDungeonResponse
    // runs. That step does not depend on whether the update was accepted.
    const bool accepted = SyncedData::_update(what);
    const Ref<EmpireExplorerDungeon> dungeon = EmpireExplorerDungeon::current();
    if (dungeon && dungeon->pending_enter_data().truthy())
        dungeon->finishEnterDungeonResponse();
    return accepted;
}

void DungeonHero::_clearClass() {
    SyncedRecord::_clearClass();
    // From here on the static getters return their defaults: room 0, 0, combat 0 and floor 1.
    setCurrent(nullptr);
}

int DungeonHero::getRoomX() {
    const Ref<DungeonHero> hero = current();
    return hero ? hero->room_x() : 0;
}

int DungeonHero::getRoomY() {
    const Ref<DungeonHero> hero = current();
    return hero ? hero->room_y() : 0;
}

std::int64_t DungeonHero::getCombatID() {
    const Ref<DungeonHero> hero = current();
    return hero ? hero->combat_id() : 0;
}

int DungeonHero::getFloorID() {
    const Ref<DungeonHero> hero = current();
    return hero ? hero->floor_id() : 1;
}

// A boost that expires at move 40 has 7 moves left after 33 taken. The result is negative once the
// hero is past that move, and 0 without a hero.
double DungeonHero::getBoostRemainingMoves(const DungeonBoost& boost) {
    const Ref<DungeonHero> hero = current();
    return hero ? boost.expire_move - hero->accumulated_moves_taken() : 0;
}

// Counts are keyed by item id, so the uid is first resolved through FavorItem. An unknown item and
// a missing record both give 0.
int DungeonHero::getConsumableCount(std::string_view itemUid) {
    const FavorItem* item = FavorItem::GetByUID(itemUid);
    if (!item)
        return 0;
    const Ref<DungeonConsumable> record = DungeonConsumable::Get(item->id());
    return record ? record->count() : 0;
}

int DungeonHero::getManaPotions() {
    return DungeonConsumable::getManaPotionCount();
}

// Goes back through DungeonHero::getConsumableCount, so both mana potion getters share one lookup.
int DungeonConsumable::getManaPotionCount() {
    return DungeonHero::getConsumableCount(FavorItem::kDungeonManaPotion);
}

} // namespace veldrane
