#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

#include <map>

namespace veldrane {

/// A reward that a subscription period follows. The constants are the server's.
class SubscriptionReward final : public StaticRecord<SubscriptionReward> {
public:
    static constexpr int TYPE_NORMAL = 1;
    static constexpr int TYPE_ELITE = 2;
    static constexpr std::string_view END_MODE_NORMAL = "NORMAL";
    static constexpr std::string_view END_MODE_INSTANT = "INSTANT";
    static constexpr std::string_view END_MODE_LOOP = "LOOP";
    static constexpr std::string_view UPGRADE_REWARD_MODE_ALL = "ALL";
    static constexpr std::string_view UPGRADE_REWARD_MODE_BASE_ONLY = "BASE_ONLY";

    int type() const { return integer("type"_k); }
    std::string end_mode() const { return text("end_mode"_k); }
    std::string upgrade_reward_mode() const { return text("upgrade_reward_mode"_k); }
    double release() const { return number("release"_k); }
    std::string short_name() const { return text("short_name"_k); }
    std::string active_icon_background() const { return text("active_icon_background"_k); }
    std::string active_icon_textcolor() const { return text("active_icon_textcolor"_k); }
    bool show_upgrade_button() const { return flag("show_upgrade_button"_k); }
    std::string active_rml() const { return text("active_rml"_k); }
    /// A permanent subscription, which shows no days, no time left and no period.
    bool isLoop() const { return end_mode() == END_MODE_LOOP; }

    /// The text key that says what an upgrade gives.
    std::string GetEndRewardDesc() const;
    static const SubscriptionReward* GetHighestEliteReward();
};

/// The benefit and preview rows of a reward, with the versions that remind the player of a change.
class SubscriptionRewardInfo final : public StaticRecord<SubscriptionRewardInfo> {
public:
    std::string ref_uid() const { return text("ref_uid"_k); }

    static std::vector<const SubscriptionRewardInfo*> GetAllByRefUID(std::string_view refUid);
    /// By ascending priority; nothing when the reward has no rows.
    static std::optional<std::vector<Fields>> GetOrderedLevels(std::string_view refUid);
    /// One row per title and description, each with `needs_highlight`.
    static std::optional<std::vector<Value>> GetBenefits(std::string_view refUid);
    static std::optional<std::vector<Fields>> GetPreviews(std::string_view refUid);
    static std::string GetLevelDataUID(const Fields& level);
    static std::vector<Fields> GetAllLevelsByRefUID(std::string_view refUid);
    static bool NeedsReminderAnyLevel(std::string_view refUid);
    static bool NeedsReminder(const Fields& level);
    static void ReminderSeen(const Fields& level);
};

/// Something that a subscription unlocks from its reward's release on.
class SubscriptionFeature final : public StaticRecord<SubscriptionFeature> {
public:
    /// Breaking ordinary items, and treasures.
    static constexpr std::string_view BREAK_FAVOR_ITEM = "dbc_break_feature";
    static constexpr std::string_view BREAK_TREASURE = "dbc_break_v1_feature";

    /// The server time from which the feature opens.
    double getDate() const;
};

/// The player's subscription of one type, keyed by the type.
class EmpireSubscription final : public SyncedRecord<EmpireSubscription> {
public:
    struct TypeEntry {
        int type;
        std::string_view vip_benefit_field;
    };
    static constexpr TypeEntry type_map[] = {{SubscriptionReward::TYPE_NORMAL, "normal_sub_benefit"},
                                             {SubscriptionReward::TYPE_ELITE, "elite_sub_benefit"}};

    int type() const { return Value(key()).integer(); }
    bool isActive() const { return flag("is_running"_k); }
    double last_created() const { return number("last_created"_k); }
    /// The current period; one that does not exist() when there is none.
    Fields period() const { return row("current"_k); }
    bool hasPeriod() const { return period().exists(); }
    int currentIndex() const { return period().integer("current_index"_k); }
    double nextTs() const { return period().number("next_ts"_k); }
    bool needsReminder() const;
    const SubscriptionReward* getSubscriptionReward() const;
    /// By position in `pending`, from 1; entries whose reward is unknown are left out.
    std::map<int, const SubscriptionReward*> getPendingSubscriptionRewards() const;

    static Ref<EmpireSubscription> OfType(int type);
    /// The running normal subscription, else the elite one whatever its state.
    static Ref<EmpireSubscription> GetDisplayableSubscription();
    static bool IsRunning(int type);
    static bool IsSubscriptionRunning(std::string_view rewardUid);
    static bool IsActive();
    static bool IsFeatureActive(std::string_view featureUid);
    /// The image of the displayable subscription's reward, or nothing.
    static std::optional<std::string> GetDisplayableIcon();
};

/// The gift that can be redeemed every so often while no subscription runs.
class EmpireNpuSubscriptionGift final : public SyncedRecord<EmpireNpuSubscriptionGift> {
public:
    double last_redeemed_time() const { return number("last_redeemed_time"_k); }
    /// Seconds until the next redemption; nothing without its definition.
    std::optional<double> getRemainingTime() const;
    bool canRedeem() const;

private:
    void init() override;
};

} // namespace veldrane
