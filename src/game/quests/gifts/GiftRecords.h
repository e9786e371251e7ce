#pragma once

#include "framework/data/SyncedData.h"

#include <functional>
#include <optional>

namespace veldrane {

class StaticData;

/// The gift package, which opens again each time its refresh time has passed; its level follows a bonus.
class EmpireGiftPackage final : public SyncedRecord<EmpireGiftPackage> {
public:
    static constexpr std::string_view GIFT_PACKAGE_LEVEL_BONUS = "gift_package_level_bonus";
    static constexpr std::string_view GIFT_PACKAGE_REWARD_BONUS = "gift_package_reward_bonus";
    static constexpr std::string_view GIFT_PACKAGE_UID = "gift_package_uid";

    double next_refresh_ts() const { return number("next_refresh_ts"_k); }

    /// From 0 to the number of levels.
    static int GetGiftLevel();
    static double GetRemainingTime();
    static bool IsReady();
    static Value GetGiftInfo();
    static Value GetGiftInfoByLevel(int level);
    /// Ignored while one is under way; the callback ends with `onFinishRequest`.
    static void OpenGiftPackage(std::function<void(const Value&)> callback = onFinishRequest);
    static void onFinishRequest(const Value& data);
    static bool hasActiveRequest();

private:
    void init() override;
    bool _update(const Delta& what) override;
};

/// A new player's gift, keyed by the gift's id.
class EmpireNewPlayerGifts final : public SyncedRecord<EmpireNewPlayerGifts> {
public:
    int gift_id() const { return keyInteger(0); }
    /// 0 while the gift is not active.
    double completion_ts() const { return number("completion_ts"_k); }

    /// By priority, those of priority -1 last.
    static std::vector<const StaticData*> GetOrderedGifts();
    struct Active {
        Ref<EmpireNewPlayerGifts> record;
        const StaticData* definition = nullptr;
    };
    static std::optional<Active> GetActiveGift();
};

/// The player's daily-login record, for the screens that show it.
class EmpireDailyLogin final : public SyncedRecord<EmpireDailyLogin> {
private:
    void init() override { setCurrent(this); }
};

} // namespace veldrane
