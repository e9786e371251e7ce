#pragma once

#include "game/city/production/CityBuildingQueue.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroSlot.h"

namespace veldrane {

/// A hero who has been set to work on a job.
class EmpireHeroSlot final : public SyncedRecord<EmpireHeroSlot> {
public:
    /// A job calls this when it ends, since the server does not always delete the records.
    static void DeleteForModel(const ModelOwner& model) {
        for (const Ref<EmpireHeroSlot>& slot : GetAll()) {
            if (model.isModelOwner(slot->model_key()))
                slot->_applySingleUpdate(false);
        }
    }

    static std::vector<Ref<Hero>> GetAllSlottedHeroesForAction(const Object& model) {
        std::vector<Ref<Hero>> heroes;
        const auto* owner = dynamic_cast<const ModelOwner*>(&model);
        for (const Ref<EmpireHeroSlot>& slot : GetAll()) {
            if (const Ref<Hero> hero = Hero::Get(slot->hero_id());
                hero && owner && owner->isModelOwner(slot->model_key()))
                heroes.push_back(hero);
        }
        return heroes;
    }

    /// Whether the hero sits in a slot of that type.
    static bool IsHeroSlottedByType(int heroId, std::string_view type) {
        for (const Ref<EmpireHeroSlot>& slot : GetAll()) {
            if (slot->hero_id() == heroId && slot->slotType() == type)
                return true;
        }
        return false;
    }
    /// Free unless it sits in a slot that it cannot simply leave: charging and defending slots can be left.
    static bool IsFreeToSlot(int heroId) {
        for (const Ref<EmpireHeroSlot>& slot : GetAll()) {
            if (slot->hero_id() == heroId)
                return slot->slotType() == HeroSlot::TYPE_CHARGING || slot->slotType() == HeroSlot::TYPE_DEFENDING;
        }
        return true;
    }

    int hero_id() const { return integer("hero_id"_k); }
    int hero_slot_id() const { return integer("hero_slot_id"_k); }
    /// The `type` of its slot's definition; empty when the sheet lacks it.
    std::string slotType() const {
        const HeroSlot* slot = HeroSlot::Get(hero_slot_id());
        return slot ? slot->text("type"_k) : std::string();
    }
    std::string model_key() const { return text("model_key"_k); }
};

} // namespace veldrane
