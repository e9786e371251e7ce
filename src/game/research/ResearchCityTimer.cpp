/*
 * Puts a running regular research on the timer bar, with its texts, its speedup offer and its
 * cancel prompt. CanSync tests a record before there is an entry; the other methods fetch the
 * record again through research() and the definition through the record, and cope with either
 * being null. Cancelling goes through a yes/no popup, whose callback carries only the research id
 * to the server request.
 */
#include "game/research/ResearchCityTimer.h"

#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/timers/CityTimerConstant.h"
#include "game/items/catalogue/definition/FavorItemConstants.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

std::string_view ResearchCityTimer::type() const {
    return CityTimerConstant::type::RESEARCH;
}

bool ResearchCityTimer::CanSync(const Object& job) {
    const auto* record = dynamic_cast<const EmpireResearch*>(&job);
    const Research* research = record ? record->research() : nullptr;
    // The end must lie strictly after the server time: a record that ends at 1000 passes at 999
    // and fails at 1000. One without an end counts as ending at 0 and fails as well.
    return research && research->type() == Research::kRESEARCH_REGULAR &&
           research->levelData(record->level()).exists() && record->ends().value_or(0) > serverTime();
}

std::vector<DisplayText> ResearchCityTimer::getTimerTexts() const {
    std::vector<DisplayText> texts{"timer_researching_short"};
    const Ref<EmpireResearch> record = research();
    const Research* definition = record ? record->research() : nullptr;
    // Without a definition there is no name to show, so the heading stands alone.
    if (!definition)
        return texts;
    // A research with a single level shows just its name, as a level number would add nothing.
    if (Research::MaxLevelForResearch(definition->uid()) == 1)
        texts.emplace_back(definition->getName());
    else
        texts.emplace_back("timer_leveleddescription",
                           Value{{"name", definition->localizedName()}, {"level", record->level()}});
    return texts;
}

std::optional<CityTimerBase::StoreParams> ResearchCityTimer::getStoreParams() const {
    const Ref<EmpireResearch> record = research();
    const Research* definition = record ? record->research() : nullptr;
    // A missing record or definition leaves 0 as target or type. The filter gets the timer's whole
    // length, not what is left: from 100 to 700 it is 600, even at 650.
    return StoreParams{.title = "favorpopup_speedup_research",
                       .favor_type = {std::string(FavorItemConstants::kTypeSpeedUp),
                                      std::string(FavorItemConstants::kTypeEmpireResearchSpeedup)},
                       .speedup_target = record ? record->research_id() : 0,
                       .speedup_type = "Research",
                       .filter_data = end_time - start_time,
                       .can_help = g_kResearchHelp,
                       .research_type = definition ? definition->type() : 0};
}

void ResearchCityTimer::cancel() {
    if (const Ref<EmpireResearch> record = research())
        AcademyUtils::ShowCancel(*record);
}

std::optional<std::string> ResearchCityTimer::getMaxSpeedupTier() const {
    const Ref<EmpireResearch> record = research();
    return record ? record->getMaxSpeedupTier() : std::nullopt;
}

void AcademyUtils::ShowCancel(const EmpireResearch& research) {
    // The popup's callback runs after this call has returned, so it copies the id instead of
    // holding the reference.
    const int researchId = research.research_id();
    const auto confirm = [researchId] {
        NetController::GetInstance().netRequest(
            {.controller = "city", .action = "cancel_research", .params = {{"research_id", researchId}}});
    };
    Popup::LoadModal("build_popup_no_image.rml", {{"title", localize("buildpopupnoimage_academy_title")},
                                                  {"message", localize("buildpopupnoimage_academy_message")},
                                                  {"two_btns", true},
                                                  {"yes_func", scriptFunction(confirm)}});
}

} // namespace veldrane
