#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

class City;
class SyncedBuilding;

/// A job that rows of other classes name by a `model_key`: a construction, a training, a research or a march.
class ModelOwner {
public:
    virtual ~ModelOwner() = default;
    virtual bool isModelOwner(std::string_view modelKey) const = 0;

protected:
    /// Whether the key begins with the kind and ends with the id, as a whole: research 1 is not research 11.
    static bool KeyNames(std::string_view modelKey, std::string_view kind, std::string_view id);
};

/// Names the job that keeps one kind of building busy. Keyed by city id and building definition id.
class CityBuildingQueue final : public SyncedRecord<CityBuildingQueue> {
public:
    static constexpr std::string_view kFeature = "OneTimerPerBuildingFeature";

    int city_id() const { return integer("city_id"_k, keyInteger(0)); }
    int building_id() const { return integer("building_id"_k, keyInteger(1)); }
    std::string model_key() const { return text("model_key"_k); }

    /// Empty also for a model that is no ModelOwner.
    static Ref<CityBuildingQueue> GetQueueForAction(const City& city, const Object& model);
    /// A job calls this when it ends, since the server does not always delete the row.
    static void DeleteForModel(const Object& model);
    /// Whether the building in that slot can take a new job. An empty type stands for any.
    static bool CanUseQueue(const City& city, int slotId, std::string_view buildingType = {});
    static std::vector<Ref<SyncedBuilding>> GetFreeCityBuildings(const City& city, std::string_view buildingType = {});
};

} // namespace veldrane
