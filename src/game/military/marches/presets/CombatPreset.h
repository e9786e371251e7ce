#pragma once

#include "framework/data/SyncedData.h"

#include <map>
#include <optional>
#include <string>

namespace veldrane {

class DeploymentGroup;

/// A saved march composition in one of a city's preset slots, keyed "city_id.slot_id": the troops to send (a share
/// of the march's capacity or a number, per deployment group), the monsters and beasts that go along, whether the hero
/// goes, and a name. The server writes presets; the client only reads them.
class CombatPreset final : public SyncedRecord<CombatPreset> {
public:
    static constexpr int KEYBOARD_MAX_LENGTH = 12;
    static constexpr std::string_view PERCENTAGE_AMOUNT_TYPE_STRING = "percentage";
    static constexpr std::string_view NUMBER_AMOUNT_TYPE_STRING = "number";
    static constexpr int PERCENTAGE_AMOUNT_TYPE = 1;
    static constexpr int NUMBER_AMOUNT_TYPE = 2;
    /// The group's text form of a stored amount type.
    static std::string_view COMBAT_UNIT_TYPE(int storedType);

    /// Whether the current city has that slot (from 1) open.
    static bool hasUnlockedPresetSlot(int slotId);
    /// The most slots the player can ever open.
    static int GetMaxUnlockableSlots();
    /// The feature gate that presets need.
    static std::string GetRequiredFeatureName();
    static void OpenRequiredResearchPage();
    /// The current city's preset in that slot, if the slot holds one.
    static Ref<CombatPreset> GetForSlot(int slotId);
    /// The current city's default preset, if it has one that can be sent.
    static Ref<CombatPreset> GetDefault();

    std::optional<int> city_id() const;
    std::optional<int> slot_id() const;

    std::string getEditDescription() const;
    std::string getDescription() const;
    bool isDefault() const { return integer("default"_k) == 1; }
    bool hasHero() const { return integer("use_hero"_k) == 1; }
    bool hasFreePreset() const { return counts("units"_k).empty(); }
    std::optional<double> hasUnit(int unitId) const;
    bool hasMonster(std::string_view uid) const;
    bool hasBeast(std::string_view uid) const;
    int getAmountType(std::string_view groupUid) const;
    /// Whether the current city holds the troops that the preset asks for in that group.
    bool hasEnoughUnits(const DeploymentGroup& group, double maxMarchSize) const;
    /// The unit's amount in the group's amount type of now, converted when the preset stored it in the other one.
    double getAndValidateUnitValue(const DeploymentGroup* group, int unitId, double maxCapacity) const;
    bool hasTrapUnits() const;
    std::string getBackgroundImage() const { return isDefault() ? "troop_cell_default.png" : "troop_cell.png"; }
    /// No unit of the preset can be sent.
    bool isEmpty() const;
    /// The unit with the largest amount, as the preset stores its id; "-1" for a free slot.
    std::string getMajorityUnitInPresetId() const;
};

} // namespace veldrane
