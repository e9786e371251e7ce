#pragma once

#include "base/Markup.h"
#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

namespace rml {
class Element;
}

/// One VIP level. Its id is the level.
class VipLevel final : public StaticRecord<VipLevel> {
public:
    /// The points of the levels of the sample sheets, which a debug grant names when it names none.
    static constexpr std::string_view kDefaultVipPointType = "vip_points";

    int level() const { return id(); }
    std::string bg_image() const { return text("bg_image"_k); }
    CountMap benefits() const { return counts("benefits"_k); }
    /// The `VipPointType` of the points with which it is reached, or null.
    const StaticData* pointType() const { return FetchByUID(text("point_type"_k)); }
};

/// The player's VIP level, and until when its benefits hold. Listeners are told when that time comes.
class SyncedUserVip final : public SyncedRecord<SyncedUserVip> {
public:
    static constexpr std::string_view kPage = "vip.rml";
    /// Posted without values.
    static constexpr std::string_view VIP_LEVEL_UP_NOTIFICATION = "VIP_LEVEL_UP_NOTIFICATION";

    /// Both are false for a player without a record.
    static bool isActive();
    static bool isPermanentVip();
    /// The `VipPointType` that the next level needs, and the type of the items that give such points. Null and empty
    /// at the highest level.
    static const StaticData* GetNextVipPointType();
    static std::string GetNextVipPointItemType();
    /// For when that province's buff extension has changed.
    static void updateExpiration(int provinceId);
    static void LoadVipPage();

    /// Level 0 is locked, and so is any level of the player's own while VIP is not active.
    static bool IsLocked(int level, bool isOtherUser = false);
    static std::string getVipIcon(int level, bool isOtherUser = false);
    static Markup getVipRML(int level, bool isOtherUser = false);
    static void attachAndUpdateVIPComponent(rml::Element& element, int level, bool isOtherUser = false);

    int vip_level() const { return integer("vip_level"_k); }
    /// All the points gathered, those that reached the current level included.
    double vip_points() const { return number("vip_points"_k); }
    /// With the extension of the current city's province.
    double vip_subscription_expires() const { return number("vip_subscription_expires"_k); }
    bool isPermanentVipUnlocked() const;
    bool isMaxLevel() const { return !VipLevel::Get(vip_level() + 1); }
    /// Those of the level, active or not.
    CountMap getBenefits() const;

private:
    void init() override { setCurrent(this); }
    bool _update(const Delta& what) override;
    void extendExpiry();

    double _sentExpiry = 0;
};

} // namespace veldrane
