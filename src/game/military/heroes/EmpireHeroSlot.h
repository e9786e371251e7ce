#pragma once

#include "game/city/production/CityBuildingQueue.h"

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

    std::string model_key() const { return text("model_key"_k); }
};

} // namespace veldrane
