#pragma once

#include "framework/data/SyncedData.h"

#include <string>
#include <vector>

namespace veldrane {

class Hero;
class HeroSlot;

/// A hero set to work in a slot, keyed by hero id, with the model of the action that holds it.
class EmpireHeroSlot final : public SyncedRecord<EmpireHeroSlot> {
public:
    /// The records that the model owns; empty for a model that cannot tell.
    static std::vector<Ref<EmpireHeroSlot>> GetAllSlotsForAction(const Object& model);
    static std::vector<Ref<Hero>> GetAllSlottedHeroesForAction(const Object& model);
    /// An action calls this when it ends, since the server does not always delete the records.
    static void DeleteForModel(const Object& model);
    static std::vector<Ref<EmpireHeroSlot>> GetAllSlotsByType(std::string_view slotType);
    /// True for every hero while heroes have no slots.
    static bool IsHeroSlottedByType(std::string_view slotType, int heroId);
    static bool IsHeroSlotted(const Hero& hero);
    /// Free unless it sits in a slot that it cannot simply leave.
    static bool IsFreeToSlot(int heroId);
    static Ref<EmpireHeroSlot> GetByHero(const Hero& hero);
    static Ref<EmpireHeroSlot> GetByHeroId(int heroId) { return Get(heroId); }

    int hero_id() const { return integer("hero_id"_k); }
    int hero_slot_id() const { return integer("hero_slot_id"_k); }
    std::string model_key() const { return text("model_key"_k); }
    const HeroSlot* slot() const;
    /// The `type` of its slot; empty when the sheet lacks the slot.
    std::string slotType() const;
};

} // namespace veldrane
