#pragma once

#include "framework/ui/documents/UIDocument.h"
#include "game/city/monsters/CityMonsterToggle.h"

namespace veldrane {

class Subtree;

/// What the player does to raise one monster.
class MonsterLevelManager {
public:
    struct XpData {
        int curr_level = 0;
        int next_level = 0;
        /// The benefits of those two levels.
        CountMap curr_data;
        CountMap next_data;
        /// From 0 to 1.
        double xp_perentage = 0;
        std::string xp_text;

        /// As documents read it.
        Value toValue() const;
    };

    struct RankEntry {
        std::string uid;
        double count = 0;
        int tier = 0;
        std::string monster_image;
        std::string monster_name;
        std::string particle_effect;
        std::string chest_background_class;
    };

    /// Shows the next step of a rank-up. Each step's document gets what it needs to ask for the one after.
    static void LoadAnimation(const Value& resp, const std::vector<std::string>& animations,
                              const MonsterRank& target_rank, const std::optional<std::string>& last_animation = {});
    static void RenderMonsterBenefitCell(std::string_view rank_uid, int level, UIDocument& document);
    /// Fills the element "boost_container" with a row for each known bonus.
    static void ListBenefits(const Subtree& cell, const CountMap& benefits);
    /// That rank first, then the highest tiers. Unknown ranks are left out.
    static std::vector<RankEntry> GetSortedRanksData(const CountMap& monster_ranks, std::string_view max_rank_uid);
    static void ShowMaxLevelPopup();
    static void ShowLevelLockedByTierPopup();
    static void ShowMoreIntelClicked();

    explicit MonsterLevelManager(Ref<CityMonsterToggle> monster) : city_monster_toggle(std::move(monster)) {}

    /// Calls the first function if the monster can take experience, and else the second after seeing to the cause.
    void addExpClicked(const std::function<void()>& success_function,
                       const std::function<void()>& error_function = {}) const;
    void forcedLevelUp() const;
    XpData getXpData() const;
    void showMaxBenefitsClicked() const;
    void showStorePopup() const;
    void showUnlockedItemPopup() const;

private:
    /// Throws ScriptError when the sheet lacks it.
    const MonsterToggle& kind() const;

    Ref<CityMonsterToggle> city_monster_toggle;
};

} // namespace veldrane
