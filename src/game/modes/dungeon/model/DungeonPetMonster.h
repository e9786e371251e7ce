#pragma once

#include "framework/data/SyncedData.h"

#include <functional>

namespace veldrane {

class PetMonsterType;

/// The hero's monster pet, and a captured monster that waits for the player to keep it or let it go.
class DungeonPetMonster final : public SyncedRecord<DungeonPetMonster> {
public:
    int current_pet_type_id() const { return integer("current_pet_type_id"_k); }
    int pending_pet_type_id() const { return integer("pending_pet_type_id"_k); }

    static bool hasCurrentMonster();
    static bool hasPendingMonster();
    static int getCurrentPetTypeId();
    static int getPendingPetTypeId();
    static const PetMonsterType* getCurrentPetType();
    static const PetMonsterType* getPendingPetType();

    /// Keeps the pending monster in place of the current pet, or lets it go. The callback runs on success, the error
    /// callback after the player has been told of a failure.
    static void resolvePendingPet(bool keep, std::function<void()> callback = {}, std::function<void()> onError = {});
    static void releaseCurrentPet(std::function<void()> callback = {});

private:
    void init() override { setCurrent(this); }
};

} // namespace veldrane
