#pragma once

#include "framework/data/StaticData.h"

#include <functional>
#include <string>
#include <vector>

namespace veldrane {

class ActionCount;

/// One way to recruit in the summons of a category, paid with a currency or an item, with free draws counted by a
/// rate-limited action. Default summons are always offered; event summons while an event that names them runs.
class HeroSummon final : public StaticRecord<HeroSummon> {
public:
    static constexpr std::string_view CATEGORY_BOSSES = "Bosses";
    static constexpr std::string_view CATEGORY_GEAR = "Gear";
    static constexpr std::string_view CATEGORY_CARDS = "Cards";
    static constexpr std::string_view CLASS_COMMON = "Common";
    static constexpr std::string_view CLASS_PREMIUM = "Premium";
    static constexpr std::string_view TYPE_DEFAULT = "Default";
    static constexpr std::string_view TYPE_EVENT = "Event";
    static constexpr int MINIMUM_RECRUIT_ALL_PULL = 10;
    static constexpr int MAXIMUM_RECRUIT_ALL_PULL = 100;
    /// The recruit popup, which makes the draws.
    static constexpr std::string_view kRecruitPopup = "gacha_recruit";

    using Callback = std::function<void()>;

    /// Those of the events running in the home province first, then the defaults.
    static std::vector<const HeroSummon*> GetActive(std::string_view category);
    /// Event summons before default ones, premium before common within each.
    static void Sort(std::vector<const HeroSummon*>& heroSummons);

    struct FreeDraws {
        int available = 0;
        /// Seconds until one more is free; infinite when none waits.
        double wait = 0;
    };
    static FreeDraws GetAvailableFreeActionCount(std::string_view category);

    static void RecruitFake(int heroId, Callback onFinish = {});
    static void Recruit(int heroSummonId, Callback beforePush = {}, Callback onFinish = {});
    static void RecruitFree(int heroSummonId, Callback beforePush = {}, Callback onFinish = {});
    /// Asks first, naming what the player owns of the cost, at most the largest pull.
    static void RecruitAll(int heroSummonId, Callback beforePush = {}, Callback onFinish = {}, Callback onCancel = {});

    std::string type() const { return text("type"_k); }
    std::string category() const { return text("category"_k); }
    std::string summonClass() const { return text("class"_k); }
    std::string cost() const { return text("cost"_k); }

    /// Empty when the cost names neither a currency nor an item.
    std::string getCostIcon() const;
    double getCostOwned() const;
    const ActionCount* getFreeActionCount() const;
};

} // namespace veldrane
