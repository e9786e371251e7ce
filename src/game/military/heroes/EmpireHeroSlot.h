#pragma once

#include "game/city/production/CityBuildingQueue.h"
#include "game/military/heroes/Hero.h"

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

    int hero_id() const { return integer("hero_id"_k); }
    std::string model_key() const { return text("model_key"_k); }
};

} // namespace veldrane
