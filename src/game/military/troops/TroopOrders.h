#pragma once

#include "framework/data/SyncedData.h"
#include "game/city/production/CityBuildingQueue.h"

namespace veldrane {

class Unit;

/// What the orders to train, heal and convert troops share. The first part of their keys is the city id.
///
/// While an order runs, its end is predicted. When it ends, by the prediction or by the server, the player is told
/// once; at the predicted end the troops that it brings are shown at once, ahead of the server's word.
class TroopOrder : public SyncedData {
public:
    int city_id() const { return keyInteger(0); }
    /// 0 once cancelled.
    double count() const { return number("count"_k); }
    std::optional<double> starts() const { return optionalNumber("starts"_k); }
    std::optional<double> ends() const { return optionalNumber("ends"_k); }
    /// Until its row changes, even if its end has passed.
    bool isInProgress() const { return starts() && ends() && *ends() > *starts(); }

    /// The speed-up tiers that apply; empty for healing.
    virtual std::vector<std::string> getItemSpeedupTiers() const { return {}; }
    std::optional<std::string> getMaxSpeedupTier() const;

protected:
    bool _update(const Delta& what) override;
    void _onPrediction() override;
    virtual void _showFinishToast() const = 0;
    /// Shows the troops that the finished order brings.
    virtual void expectOutcome() const = 0;
    /// Lets go of the hero slots and the building queue that it holds.
    virtual void release() {}
};

/// Shared by the three kinds of order.
namespace SyncedTroopCommons {

/// An empty list for a unit that the sheet lacks.
std::vector<std::string> getItemSpeedupTiers(int unitId);

} // namespace SyncedTroopCommons

/// Keyed by city id, location id and building id.
class SyncedTraining final : public SyncedRecord<SyncedTraining, TroopOrder>, public ModelOwner {
public:
    int location() const { return keyInteger(1); }
    int building_id() const { return keyInteger(2); }
    int unit_id() const { return integer("unit_id"_k); }
    std::vector<std::string> getItemSpeedupTiers() const override {
        return SyncedTroopCommons::getItemSpeedupTiers(unit_id());
    }
    bool isModelOwner(std::string_view modelKey) const override { return KeyNames(modelKey, "TrainingOrder", key()); }

private:
    void _delete() override;
    void _showFinishToast() const override;
    void expectOutcome() const override;
    void release() override;
};

/// Keyed by city id: a city heals at one place at a time, the hospital or the wall.
class SyncedHealing final : public SyncedRecord<SyncedHealing, TroopOrder> {
public:
    int location() const { return integer("location"_k); }

private:
    void _showFinishToast() const override;
    void expectOutcome() const override;
};

/// Keyed by city id, location id and slot id.
class ConvertingOrder final : public SyncedRecord<ConvertingOrder, TroopOrder> {
public:
    static constexpr int kConvertLocation = 1;
    static constexpr std::string_view kInstantConvertDone = "InstantConvertDone";

    static Ref<ConvertingOrder> GetConvertInProgress(int cityId, int location = kConvertLocation, int slotId = 0);
    static void ShowFinishConvertToast(int unitId, double count);
    /// The names of the bonuses that allow such a conversion.
    static std::string FormattedTierBonusName(const Unit& from, const Unit& to);
    static std::string FormattedSubtypeBonusName(const Unit& from, const Unit& to);
    /// The item types that speed a conversion up.
    static std::vector<std::string> GetSpeedUpTypes();

    int location() const { return keyInteger(1); }
    int slot_id() const { return keyInteger(2); }
    int dst_unit_id() const { return integer("dst_unit_id"_k); }
    std::vector<std::string> getItemSpeedupTiers() const override {
        return SyncedTroopCommons::getItemSpeedupTiers(dst_unit_id());
    }

private:
    void _showFinishToast() const override { ShowFinishConvertToast(dst_unit_id(), count()); }
    void expectOutcome() const override;
};

} // namespace veldrane
