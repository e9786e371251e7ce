#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

class CraftBanner;

/// What one slot of the banner stand holds. Banner types are compared without regard to case.
class CityBanner final : public SyncedRecord<CityBanner> {
public:
    static constexpr int DEFAULT_SLOT_ID = 1;
    static constexpr int SPECIAL_SLOT_ID = 5;

    static bool IsEquippedByType(std::string_view type);
    /// Null for an empty slot.
    static const CraftBanner* GetInSlot(int slotId);
    static bool IsSlotUnlocked(int slotId);
    /// Ascending, which puts the special slot last.
    static std::vector<int> GetVisibleSlots();
    static int GetMaxSlots() { return GetVisibleSlots().back(); }
    static bool CanFavorite();

    int slot_id() const { return integer("slot_id"_k); }
    /// Null when it holds none.
    const CraftBanner* banner() const;
};

/// The latest boost of one type of banner. Keyed by city id and type in lower case.
class CityBannerActivation final : public SyncedRecord<CityBannerActivation> {
public:
    enum Status { INACTIVE, CAN_ACTIVE, ACTIVE, COOLDOWN };

    static Status GetStatus(const CraftBanner* banner);
    static Status GetStatusByType(std::string_view type);
    static Ref<CityBannerActivation> GetActivationByType(std::string_view type);
    static double GetBoostRemainingTime(std::string_view type);
    /// Whether or not the banner is equipped.
    static double GetCooldownRemainingTime(std::string_view type);

    double activate_time() const { return number("activate_time"_k); }
    double deactivate_time() const { return number("deactivate_time"_k); }
    double cooldown_time() const { return number("cooldown_time"_k); }
    bool isActive() const;
};

/// A saved set of banners.
class CityBannerPreset final : public SyncedRecord<CityBannerPreset> {
public:
    static constexpr int kMaxBannerSlots = 4;

    /// Asks first if the player has chosen to be asked. The message is a key or a text.
    static void Confirmation(std::string_view message, std::function<void()> onConfirmed);
    static std::map<int, Ref<CityBannerPreset>> GetPresets();
    static int GetMaxSlot();

    int getId() const { return integer("preset_id"_k); }
    std::string getDescription() const;
    /// How many banners it keeps, by the slot that each goes in.
    int getBannerCount() const;
};

} // namespace veldrane
