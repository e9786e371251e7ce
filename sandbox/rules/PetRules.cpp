/*
 * Lists and dismisses a player's pets on request, and offers the functions that count slots and
 * add a pet. Pets are the player's own records keyed by id, while slots come from a bonus record
 * of the alliance, so either can change without the other. Dismissing also settles which kind of
 * pet the dungeon hero still has.
 */
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Dungeon.h"
#include "sandbox/rules/Pets.h"

#include <string>

namespace veldrane::sandbox {

namespace {

constexpr std::string_view kSlotBonus = "monster_storage";

/// The player's pets as the pet list gives them.
Value petList(Call& call) {
    Value pets = Value::list();
    for (const auto& [key, pet] : call.player.records(Pets::kPetClass).fields())
        pets.push({{"id", Value(key).integer()},
                   {"user_id", call.player.id()},
                   {"pet_type_id", pet["pet_type_id"]},
                   {"level", pet["level"]}});
    return pets;
}

Value getPets(Call& call) {
    return {{"pets", petList(call)}, {"slots", Pets::slots(call)}};
}

/// The pet leaves its slot. A hero whose pet was of that kind, with no other of the kind kept, goes without one.
Value dismiss(Call& call) {
    const std::string key = std::to_string(call.integer("pet_id"));
    const Value pet = call.player.record(Pets::kPetClass, key);
    require(pet.isPresent(), "pet_monster_not_found");
    // Removed before the search below, so that the pet does not count as another of its own kind.
    // With two pets of kind 7, dismissing the first leaves the hero its pet and dismissing the
    // second clears it.
    call.player.remove(Pets::kPetClass, key);
    const Value heroPets = call.player.record(dungeon::kPetClass, dungeon::kOnlyKey);
    if (heroPets["current_pet_type_id"].integer() != pet["pet_type_id"].integer())
        return Value::map();
    for (const auto& [other, kept] : call.player.records(Pets::kPetClass).fields())
        if (kept["pet_type_id"].integer() == pet["pet_type_id"].integer())
            return Value::map();
    call.player.set(dungeon::kPetClass, dungeon::kOnlyKey, {{"current_pet_type_id", 0}});
    return Value::map();
}

} // namespace

namespace Pets {

int slots(Call& call) {
    const Value alliance = Alliances::allianceOf(call, call.player.id());
    if (!alliance.isPresent())
        return 0;
    return static_cast<int>(call.player.record("alliancebonus", alliance["id"].text())[Key(kSlotBonus)].number());
}

int kept(const Call& call) {
    int count = 0;
    for (const auto& [key, pet] : call.player.records(kPetClass).fields())
        count += pet.isPresent();
    return count;
}

bool hasRoom(Call& call, int waiting) {
    // With 5 slots and 3 pets kept, one waiting leaves room (4 < 5) but two do not.
    return kept(call) + waiting < slots(call);
}

void keep(Call& call, int petTypeId) {
    require(hasRoom(call, 0), "pet_monster_storage_full");
    Value notes = call.player.notes();
    // Ids come from a running counter, not from the number of pets, so a dismissed pet's id is not
    // handed out again.
    const double id = notes["last_pet_id"].number() + 1;
    notes.set("last_pet_id", id);
    // The cast gives the key "3"; a double would print as "3.000000", which the whole pet_id in
    // dismiss would not match.
    call.player.set(kPetClass, std::to_string(static_cast<std::int64_t>(id)),
                    {{"id", id}, {"pet_type_id", petTypeId}, {"level", 1}});
}

} // namespace Pets

void addPetRules(Rules& rules) {
    rules.actions["pet_monster/get_user_pet_monsters"] = getPets;
    rules.actions["pet_monster/dismiss"] = dismiss;
}

} // namespace veldrane::sandbox
