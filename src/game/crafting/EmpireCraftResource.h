#pragma once

#include "framework/data/SyncedData.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/rules/requirements/RequirementResult.h"

namespace veldrane {

/// The player's stock of one material, keyed by its id.
class EmpireCraftResource final : public SyncedRecord<EmpireCraftResource> {
public:
    /// What the player owns, by material type in lower case.
    static std::map<std::string, std::vector<OwnedMaterial>> GetTypeMap() {
        std::map<std::string, std::vector<OwnedMaterial>> byType;
        for (const Ref<EmpireCraftResource>& stock : GetAll()) {
            const CraftResource* material = CraftResource::Get(stock->keyInteger(0));
            if (material && stock->item_count() > 0)
                byType[material->materialType()].push_back({material->id(), material->quality(), stock->item_count()});
        }
        return byType;
    }

    double item_count() const { return number("item_count"_k); }
};

} // namespace veldrane
