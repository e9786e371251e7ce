#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

#include <functional>

namespace veldrane {

/// One kind of pet, of the monsters that the explorer dungeon captures.
class PetMonsterType final : public StaticRecord<PetMonsterType> {
public:
    int quality() const { return integer("quality"_k); }
    /// Lower ranks sort first.
    double rank() const { return number("rank"_k); }
    /// That of its crafted-item quality, "cm_bg_0.png" without one.
    std::string getBackgroundImage() const;
};

/// A pet that the player keeps, keyed by its id.
class EmpirePetMonster final : public SyncedRecord<EmpirePetMonster> {
public:
    static constexpr std::string_view kPetMonsterSlotBonus = "monster_storage";

    std::int64_t id() const { return keyInteger64(0); }
    int pet_type_id() const { return integer("pet_type_id"_k); }
    int level() const { return integer("level"_k); }

    using Callback = std::function<void(const Value& payload)>;
    /// Sent outside the queue; the pet goes when the server deletes its record.
    void dismiss(Callback callback = {}) const;
    /// The payload is handed on unread.
    static void RequestMyAllianceMonsters(Callback callback = {});

    struct Row {
        std::int64_t user_id = 0;
        std::int64_t id = 0;
        int pet_type_id = 0;
        /// The player's own empire name: text, never markup.
        std::string empire_name;
        int level = 0;
    };
    /// Pets of known kinds, by rank.
    static std::vector<Row> GetMyPetsArray();
    static bool sortByPetRank(const Row& a, const Row& b);
    /// An alliance bonus: a player outside an alliance has none.
    static double GetMySlotCount();
    static bool AreMySlotsFull();
};

} // namespace veldrane
