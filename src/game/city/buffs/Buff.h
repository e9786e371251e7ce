#pragma once

#include "framework/data/StaticData.h"

#include <array>

namespace veldrane {

class PlayerBuff;

/// A kind of timed effect: bonuses for a while, a peace shield, a second queue.
class Buff final : public StaticRecord<Buff> {
public:
    /// Who carries the buff.
    struct Scope {
        static constexpr std::string_view CITY = "city";
        static constexpr std::string_view EMPIRE = "empire";
        static constexpr std::string_view HOME_PROVINCE = "home_province";
        static constexpr std::string_view PROVINCE = "province";
        static constexpr std::string_view TILE = "tile";
    };
    struct DisplayCategory {
        std::string_view name;
        std::string_view heading;
    };

    static constexpr std::string_view kTruceType = "Truce";
    static constexpr std::string_view kTypeTriggeredBattleBuff = "TriggeredBattleBuff";
    static constexpr std::string_view kTypeMultiBoosts = "MultiBoosts";
    static constexpr std::string_view kTypeLockHeroName = "LockHeroName";
    static constexpr std::string_view kTypeInvade = "Invade";
    static constexpr std::string_view kTypeSetBonus = "SetBonus";
    static constexpr double kPermanentBuffExpireTime = 4294967295;
    static constexpr std::array<DisplayCategory, 2> DISPLAY_CATEGORIES = {
        {{"War", "buff_display_cat_war"}, {"City", "buff_display_cat_city"}}};

    std::string type() const { return text("type"_k); }
    std::string category() const { return text("category"_k); }
    bool isGift() const { return category() == "gift"; }
    std::string scope() const { return text("scope"_k); }
    double priority() const { return number("priority"_k); }
    std::string buff_name() const { return text("buff_name"_k); }
    std::string getName() const override { return buff_name(); }
    std::string long_description() const { return text("long_description"_k); }
    std::string vanity_uid() const { return text("vanity_uid"_k); }
    std::string buff_family_uid() const { return text("buff_family_uid"_k); }
    CountMap benefit() const { return counts("benefit"_k); }
    std::string getBenefitDesc() const;
    int maximum_uses() const { return integer("maximum_uses"_k); }
    bool hide() const { return integer("hide"_k) == 1; }
    /// A new buff replaces the running one with which it shares a stack.
    std::vector<std::string> stack() const { return members("stack"_k); }
    bool hasStack(std::string_view name) const;
    std::vector<std::string> tile_types() const { return members("tile_types"_k); }

    static std::optional<std::string> getTypeByBuff(int buffId);
    static std::optional<std::string> getCategoryByBuff(int buffId);
    static std::optional<std::string> GetNameFromId(int buffId);
    static std::vector<const Buff*> BuffsByType(std::string_view type);
    static double getPriorityOrder();
    /// Whether, in a list of buffs, an entry of the first priority comes before one of the second.
    static bool sort_buff_data(double priority, double otherPriority);

    /// The row of the current city or of the empire, active or not.
    static Ref<PlayerBuff> GetBuffObjectByUID(std::string_view uid);
    /// Negative once it has ended; 0 without a row.
    static double GetBuffRemainingTime(std::string_view uid);
    static bool HasActiveBuff(std::string_view uid);

private:
    std::vector<std::string> members(Key set) const;
};

namespace BuffPopupVariant {
inline constexpr bool ShowSubscriptionBoosts = true;
}

} // namespace veldrane
