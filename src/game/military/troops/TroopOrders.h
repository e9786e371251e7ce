#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"
#include "game/city/production/CityBuildingQueue.h"

namespace veldrane {

class Unit;

/// What the orders to train, heal and convert troops share. The first part of their keys is the city id.
class TroopOrder : public SyncedData {
public:
    int city_id() const { return keyInteger(0); }
    double count() const { return number("count"_k); }
    std::optional<double> starts() const { return optionalNumber("starts"_k); }
    std::optional<double> ends() const { return optionalNumber("ends"_k); }
    /// Until its row changes, even if its end has passed.
    bool isInProgress() const { return starts() && ends() && *ends() > *starts(); }
};

/// Keyed by city id, location id and building id.
class SyncedTraining final : public SyncedRecord<SyncedTraining, TroopOrder>, public ModelOwner {
public:
    int location() const { return keyInteger(1); }
    int building_id() const { return keyInteger(2); }
    int unit_id() const { return integer("unit_id"_k); }
    std::optional<std::string> getMaxSpeedupTier() const {
        NOT_BUILT("SyncedTraining::getMaxSpeedupTier");
        return std::nullopt;
    }
    bool isModelOwner(std::string_view modelKey) const override { return KeyNames(modelKey, "TrainingOrder", key()); }
};

/// Keyed by city id.
class SyncedHealing final : public SyncedRecord<SyncedHealing, TroopOrder> {
public:
    int location() const { return integer("location"_k); }
};

/// Keyed by city id, location id and slot id.
class ConvertingOrder final : public SyncedRecord<ConvertingOrder, TroopOrder> {
public:
    static constexpr int kConvertLocation = 1;

    static Ref<ConvertingOrder> GetConvertInProgress(int cityId, int location = kConvertLocation, int slotId = 0);
    /// The names of the bonuses that allow such a conversion.
    static std::string FormattedTierBonusName(const Unit& from, const Unit& to);
    static std::string FormattedSubtypeBonusName(const Unit& from, const Unit& to);

    int dst_unit_id() const { return integer("dst_unit_id"_k); }
};

} // namespace veldrane
