#pragma once

#include "framework/data/SyncedData.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

class City;
class EmpireStats;
class ProvinceTitle;

inline constexpr std::string_view kEmpireNameChangedNotification = "EmpireNameChanged";
inline constexpr std::string_view kEmpireImageChangedNotification = "EmpireImageChanged";
inline constexpr std::string_view kEmpireTitleChangedNotification = "EmpireTitleChanged";

/// What the player has across all cities. There is one, `Empire::current()`.
class Empire final : public SyncedRecord<Empire> {
public:
    static constexpr std::string_view TournamentTitleEnded = "EVENT_TOURNAMENT_TITLE_ENDED";
    static constexpr int kCapitalCityId = 1;

    std::int64_t user_id() const { return integer64("user_id"_k); }
    /// The server may send the empire's id under either name.
    int empire_id() const { return integer("empire_id"_k, integer("id"_k)); }
    int id() const { return integer("id"_k, integer("empire_id"_k)); }
    std::string getName() const { return text("name"_k); }
    /// 0 while it is unknown.
    int home_province_id() const { return integer("home_province_id"_k); }
    double home_province_ts() const { return number("home_province_ts"_k); }
    int isolation_id() const { return integer("isolation_id"_k); }
    int team_event_type_id() const { return integer("team_event_type_id"_k); }
    bool new_player_gating() const { return integer("new_player_gating"_k) == 1; }
    double loyalty() const { return number("loyalty"_k); }
    int bookmark_limit() const { return integer("bookmark_limit"_k); }
    bool hasPresetType() const { return !text("preset_type"_k).empty(); }
    /// For any two records that name an empire by `user_id` and `empire_id`.
    static bool equal(const Fields& a, const Fields& b);

    /// The level of the capital's stronghold; 0 until there is one.
    static int getLevel();
    static Fields getStrongholdLevelData();
    bool canUseBeginnersTeleport() const;
    Ref<City> getCapitalCity() const;
    static int getCapitalCityProvinceId(const Empire& empire);
    static int GetHomeProvinceId(const Empire& empire);

    double getPower() const;
    /// What other players are shown of that power.
    double getDisplayPower(double power) const;
    /// Gets the new total after each answer that changed something which has power.
    Connection addPowerListener(Listener<double> listener);
    /// The home province's share of a named bonus, and the empire's own.
    double getBonus(std::string_view bonus) const;
    double getHomeProvinceBonus(std::string_view bonus) const;

    /// Without a type id, or for one that no category has, these are the points outside all categories.
    int getTotalSkillPoints(std::optional<int> typeId = {}) const;
    int getUsedSkillPoints(std::optional<int> typeId = {}) const;
    int getAvailSkillPoints(std::optional<int> typeId = {}) const;
    static std::string GetSuffixPlayerSkillType(std::optional<int> typeId);

    int craft_slots() const { return integer("craft_slots"_k); }
    /// Slot numbers, counted from 1.
    std::vector<int> getFreeInventorySlots() const;
    int getMaxInventorySlots() const;

    CountMap getBadgeCounts() const;
    Ref<EmpireStats> getStatsObject() const;
    /// The general and the combat statistics together.
    Fields getStats() const;

    /// 0, and empty, without a title.
    int getTitleID() const;
    Ref<ProvinceTitle> getTopTitle() const;
    bool isEmperor() const;
    bool isKing() const;
    bool isConqueror() const;
    bool isDuke() const;
    bool isConquerorForWonder() const;
    bool isRuler() const;
    bool isRulerOf(int provinceId) const;
    /// Whether a wonder that the alliance owns and the player rules is protected.
    static bool isWonderUnderProtection();
    void updateTournamentTitleEndNotifier();
    void cleanTitleEndTimer() { _titleEndTimer.cancel(); }

    void processRTE(std::string_view node, const Value& payload);

private:
    void init() override;
    bool _update(const Delta& what) override;
    void _delete() override;
    void onHomeProvinceChanged();

    Signal<double> _onPowerUpdate;
    std::vector<Connection> _powerContributors;
    std::vector<Connection> _rteObservers;
    ScopedTimer _titleEndTimer;
};

} // namespace veldrane
