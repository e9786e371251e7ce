/*
 * Answers questions about one dungeon definition: at which floors a run may start, what that
 * takes, how a floor is labelled and whether the player may enter or re-enter. _update turns the
 * sheet's entry floor list into entry_list, and the key lookup, the difficulty arithmetic and the
 * requirement check all read from that map. The entry and re-entry checks look instead at the
 * player's moves and heroes, and they restrict city dungeons alone.
 */
#include "game/modes/dungeon/model/ExplorerDungeonType.h"

#include "base/Log.h"
#include "framework/engine/Localizator.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/Hero.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/ExplorerDungeonMove.h"
#include "game/rules/requirements/Requirements.h"

namespace veldrane {

void ExplorerDungeonType::_update() {
    // Clearing drops floors that are no longer in the sheet, along with the key items remembered
    // for them.
    entry_list.clear();
    const Value entries = field("special_floor_lists"_k)[Key(std::to_string(ENTRY))];
    for (const auto& [floor, entry] : entries.fields()) {
        entry_list[Value(std::string(floor)).integer()] = {.requirements = Fields(entry).counts("requirements"_k)};
    }
}

// The first requirement whose uid names a FavorItem is the key. Its uid is remembered in the
// mutable required_key, so later calls skip the search; a search that finds nothing is not
// remembered and runs again.
const FavorItem* ExplorerDungeonType::getRequirementKeyItem(std::optional<int> entry_floor_id) const {
    if (!entry_floor_id)
        return nullptr;
    const auto entry = entry_list.find(*entry_floor_id);
    if (entry == entry_list.end())
        return nullptr;
    if (entry->second.required_key)
        return FavorItem::GetByUID(*entry->second.required_key);
    for (const auto& [uid, needed] : entry->second.requirements) {
        if (const FavorItem* item = FavorItem::GetByUID(uid)) {
            entry->second.required_key = uid;
            return item;
        }
    }
    return nullptr;
}

// Picks the highest entry floor that is not above the given floor. With entries 1, 11 and 21,
// floor 15 gives 11. A floor below all entries, or an empty list, gives 1.
int ExplorerDungeonType::getDifficultyEntryFloor(const Value& floorId) const {
    const double floor = floorId.number();
    int entryFloor = 1;
    for (const auto& [entry, ignored] : entry_list) {
        if (floor >= entry && entry > entryFloor)
            entryFloor = entry;
    }
    return entryFloor;
}

// Counts from 1 within the difficulty: with an entry at 11, floor 11 is 1 and floor 15 is 15 - 11
// + 1 = 5.
int ExplorerDungeonType::getDifficultyFloorIndex(const Value& floorId) const {
    return floorId.integer() - getDifficultyEntryFloor(floorId) + 1;
}

// No value means that the floor is not an entry or that its requirements are met. A map without
// texts is a different answer: the check failed, but each failed row was a key row that is left
// out below.
std::optional<ExplorerDungeonType::Failures> ExplorerDungeonType::getReqFailureResult(int floor_id) const {
    const auto entry = entry_list.find(floor_id);
    if (entry == entry_list.end())
        return std::nullopt;
    const RequirementResult result = Requirements::checkRequirements(entry->second.requirements);
    if (result.passed())
        return std::nullopt;
    const FavorItem* key = getRequirementKeyItem(floor_id);
    // A floor without a key item is treated like one with a free key: its failed "pi" rows give no
    // text.
    const bool freeKey = !key || key->type() == FavorItem::kTypeDungeonFreeKey;
    Failures failures;
    for (const auto& [uid, row] : result.resolved) {
        if (row.passed)
            continue;
        if (row.type == "pi") {
            if (freeKey)
                continue;
            const std::string name = key->getName().empty() ? std::string() : localize(key->getName());
            failures[row.type].push_back(localize("ed_entry_fail_req_key", {{"name", name}}));
        } else {
            failures[row.type].push_back(localize("ed_entry_fail_req_hero_level", {{"level", row.need}}));
        }
    }
    return failures;
}

std::string ExplorerDungeonType::getFloorDisplayText(const Value& floor_id) const {
    const int index = isCity() ? floor_id.integer() : getDifficultyFloorIndex(floor_id);
    return localize("ed_floor_number", {{"floor", index}});
}

ExplorerDungeonType::Prerequisites ExplorerDungeonType::meetEntryPrerequisites() const {
    if (!isCity() || !ExplorerDungeonMove::GlobalDungeonMoveEnabled() ||
        ExplorerDungeonMove::GetCurrentDisplayMove() > 0)
        return {};
    // The count compared is the rounded one, so 0.9 of a move is still too little to enter.
    return {.met = false, .reason = Reason::REASON_ENTRY_NO_MOVE};
}

ExplorerDungeonType::Prerequisites ExplorerDungeonType::meetReentryPrerequisites() const {
    if (!isCity())
        return {};
    const Ref<DungeonHero> dungeonHero = DungeonHero::current();
    const int heroId = dungeonHero ? dungeonHero->hero_id() : 0;
    const Ref<Hero> currentHero = Hero::current();
    // The hero of the run must be the current one, but this holds just while Hero::Get still finds
    // that hero. Without a dungeon hero record the id is 0 and nothing is blocked.
    if (heroId > 0 && (!currentHero || currentHero->id() != heroId) && Hero::Get(heroId))
        return {.met = false, .reason = Reason::REASON_REENTRY_WRONG_HERO};
    return {};
}

bool ExplorerDungeonType::isActive() const {
    if (isCity())
        return true;
    // GetActive asks each type, so a type of another kind is logged here and left out of its list.
    log::error("Type not handled %s", type());
    return false;
}

std::vector<const ExplorerDungeonType*> ExplorerDungeonType::GetActive() {
    std::vector<const ExplorerDungeonType*> active;
    for (const ExplorerDungeonType* type : GetAll()) {
        if (type->isActive())
            active.push_back(type);
    }
    return active;
}

Value ExplorerDungeonType::getViewModel() const {
    const auto fields = [this] {
        return Value{{"name", name()},   {"description", description()},
                     {"image", image()}, {"need_timer", !isCity()},
                     {"start_ts", 0},    {"end_ts", 0}};
    };
    // The reader holds a table of its own: one that held the reader too would never be freed.
    Value model = fields();
    // The reader has its own copy of the values, so a later change to the model does not show
    // through `get`.
    model.set("get"_k, Value::function([values = fields()](Arguments arguments) -> Value {
                  return values[Key(arguments[0].text())];
              }));
    return model;
}

} // namespace veldrane
