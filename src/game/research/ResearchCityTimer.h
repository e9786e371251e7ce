#pragma once

#include "game/app/Globals.h"
#include "game/city/timers/CityTimerBase.h"
#include "game/research/EmpireResearch.h"

namespace veldrane {

/// The timer bar's entry of a research that runs. Its texts are fixed when it is made.
class ResearchCityTimer final : public HelpableCityTimerBase {
public:
    using SyncClass = EmpireResearch;
    static constexpr std::string_view kName = "ResearchCityTimer";

    ResearchCityTimer(std::string timerKey, const Ref<Object>& timed)
        : HelpableCityTimerBase(std::move(timerKey), timed, g_kResearchHelp,
                                timed.as<EmpireResearch>()->research_id()) {}

    /// A regular research that has a row for the level being researched, and is running.
    static bool CanSync(const Object& job);

    std::string_view kindName() const override { return kName; }
    std::string_view type() const override;
    std::string getIcon() const override { return "timerbar_research_icon.png"; }
    std::vector<DisplayText> getTimerTexts() const override;
    std::optional<StoreParams> getStoreParams() const override;
    void cancel() override;

protected:
    std::optional<std::string> getMaxSpeedupTier() const override;

private:
    Ref<EmpireResearch> research() const { return data.as<EmpireResearch>(); }
};

/// The academy's prompts.
namespace AcademyUtils {

/// Asks first; only the player's yes sends the cancel.
void ShowCancel(const EmpireResearch& research);

} // namespace AcademyUtils

/// This build's settings of the academy's pages.
namespace AcademyVariant {

/// One list cell, filled in this order: the element id, its click action, the icon, the name, the highlighted line
/// under it, the class of the trailing image and its source.
inline constexpr std::string_view cell_rml =
    "<div id='{}' class='academy_cell' onclick='{}'><img class='academy_cell_icon' src='{}'/>"
    "<div class='academy_cell_texts'><span class='academy_cell_name'>{}</span>"
    "<span class='academy_cell_highlight'>{}</span></div><img class='{}' src='{}'/></div>";

} // namespace AcademyVariant

} // namespace veldrane
