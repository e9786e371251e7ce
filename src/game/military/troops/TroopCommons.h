#pragma once

#include "base/Markup.h"
#include "framework/core/containers/Counts.h"
#include "platform/app/ZRTimer.h"

#include <functional>
#include <map>

namespace veldrane {

class DocumentController;
class SyncedTraining;
class TimeBar;
class Unit;

namespace rml {
class Element;
}

/// What the barracks, the wall and the conversion hall share: the grid of units by tab, its order and its time bar.
/// A page keeps one; the class-level functions take the page where they touch its elements.
class TroopCommons {
public:
    using Comparator = std::function<bool(const Unit*, const Unit*)>;
    using Units = std::vector<const Unit*>;

    /// In seconds: half of it fades the text out, half fades the new one in.
    static constexpr double CROSS_FADE_DURATION = 4;
    static constexpr std::string_view REGULAR_UNIT_SUBTAB = "regular_unit_tab";
    static constexpr std::string_view STRATEGIC_UNIT_SUBTAB = "strategic_unit_tab";
    static constexpr std::string_view WILD_UNIT_SUBTAB = "wild_unit_tab";
    static constexpr std::string_view OMNI_UNIT_SUBTAB = "omni_unit_tab";
    /// The element that holds each tab's grid.
    static std::string_view rml_unit_table(std::string_view subTab);

    /// How many injured units of the kind can be healed now: the room of their capacity group, their number and
    /// what the resources, by name, pay for beside the costs already promised. Never below 0.
    static double GetHealCap(int unitId, const std::optional<CountMap>& resources = {},
                             const CountMap& inProgressCosts = {});
    /// Asks first, then cancels the training, or the promotion. With a page, its cancel button and time bar wait for
    /// the answer.
    static void ShowCancel(const Ref<SyncedTraining>& training, bool isPromotingUnit = false,
                           DocumentController* page = nullptr, TroopCommons* state = nullptr);

    /// Shows the tabs that the features allow; whether the regular tab is the only one.
    static bool SetupTroopTabs(DocumentController& page);
    static void SetBarrackBottomRML(DocumentController& page);
    /// Fades the element's text out, puts `text` in its place and fades it in.
    static void PerformCrossFadeAnim(const Ref<rml::Element>& element, std::string_view fadeOutId,
                                     std::string_view fadeInId, std::string text);
    struct RowInTable {
        int row = 0;
        int total = 0;
    };
    static RowInTable CalUnitRowInTable(const Units& units, const Unit& chosen, int columnCount);
    static void SetTotalUnitCount(DocumentController& page);
    static void ToggleTimer(DocumentController& page, bool show, std::string_view id);
    static void toggleSubtabs(DocumentController& page, std::string_view tab);
    static void lockSubtabs(DocumentController& page, bool isLock, bool isOmni);

    void cleanupTrainTimer();
    void cleanupCrossFadeTimer(DocumentController& page);
    /// Empty for a location whose order the player cannot choose.
    Comparator getSortFunction(std::string_view location) const;
    /// Adds the shown units of the location to their tabs, and sorts each tab.
    void sortUnits(std::string_view location);
    void sortManyUnits(std::string_view first, std::string_view second, std::string_view third);
    Units& sortByBarrackOrder(Units& units) const;
    /// The tiles of the units; the column counts are by tab.
    Markup getUnitTableRML(const Units& units, const std::map<std::string, int, std::less<>>& columnCounts);

    std::string selected_sub_tab = "Regular";
    std::map<std::string, Units, std::less<>> sorted_units = {
        {"Regular", {}}, {"Strategic", {}}, {"Wild", {}}, {"Omni", {}}};
    /// Whether a tab's tiles have been written.
    std::map<std::string, bool, std::less<>> loaded_units = {
        {"Regular", false}, {"Strategic", false}, {"Wild", false}, {"Omni", false}};
    /// By unit id: whether its requirements stand in the way.
    std::map<int, bool> unit_locked;
    /// Work that the page runs across frames, such as filling a long grid.
    ScopedTimer async_task;
    bool timer_bar_fixed = false;
    /// Whether the chosen unit's details are to close.
    bool dismiss_unit = false;
    Ref<TimeBar> unit_timer;
    ScopedTimer crossfade_timer;
    bool crossfade_flip = true;
    /// The count shown on each unit's tile when the grid was made, by unit id.
    std::map<int, double> cached_unit_count;
    /// While a cancel waits for its answer.
    bool requesting = false;
};

/// The lines of the troop details popup.
namespace BuildBarracksTroopStatsPopupVariant {

inline constexpr bool troopIcon = false;
inline constexpr std::string_view NUMBER_STAT_RML = "<span id='stat_text' class='yellow_text'></span>";
std::vector<Markup> TroopInfoRML(const Unit& chosen, std::optional<std::string> veryStrong = {},
                                 std::optional<std::string> strong = {}, std::optional<std::string> weak = {});
inline std::string GetBonusBgClass(int /*row*/) {
    return {};
}

} // namespace BuildBarracksTroopStatsPopupVariant

namespace BuildUnitSliderVariant {

/// Shows or hides the bars around the page of unit sliders.
void UpdateNavBar(DocumentController& page, bool isShow);

} // namespace BuildUnitSliderVariant

namespace TeamColor {

/// "orange", "green" or "purple"; an id that is no number counts as 1.
std::string_view GetColorForTeamID(const Value& teamId);

} // namespace TeamColor

} // namespace veldrane
