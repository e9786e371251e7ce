#pragma once

#include "base/Value.h"
#include "game/research/ResearchLevelChecks.h"
#include "game/rules/requirements/RequirementResult.h"

namespace veldrane {

class Research;
class SourceContext;
class Subtree;
class View;

/// The research popup, details and mastered pages.
namespace ResearchPages {

void Register();

} // namespace ResearchPages

/// This build's hooks of the research details page.
namespace ResearchDetailsVariant {

inline constexpr bool ALWAYS_SHOW_RESEARCH_TIME = false;
inline constexpr int AR_DONATION_VERSION = 1;

/// With `display`, a result that fails on a research prerequisite leaves out what could be bought.
RequirementResult checkResearchRequirements(const SourceContext& source, std::string_view researchUid, int level,
                                            bool display, bool withoutqueue);
/// Whether buying what is missing would let the research start.
bool GetResearchNowCondition(const RequirementResult& result);
void UpdateResearchProgress(const Subtree& page, int level, int max);
void ReqResearch(const Research& researchDef, const Value& heroSlotIdsToHeroIds, int buildingSlotId,
                 const Value& expected, int researchLevel);
/// The element that lists the requirements.
inline constexpr std::string_view GetRequirementsContainer() {
    return "mid_div";
}
/// This build shows no running timer or instant button in the details' frame.
void InstantResearchFrameDisplayDefault(const Subtree& page);
void HideSpeedupButtons(const Subtree& page);
/// The premium price of the time and of the missing resources, as the server works it out.
double ResearchNowPrice(const SourceContext& source, const Research& research, int level);

} // namespace ResearchDetailsVariant

/// The level line of the research popup.
namespace ResearchPopupV3Variant {

void updateResearchProgress(View& popup, int level, int maxLevel, std::string_view uid);

} // namespace ResearchPopupV3Variant

namespace ResearchInformationPopupVariant {

inline constexpr std::string_view kDocument = "research_information.rml";

/// The information popup lists levels up to the next one.
int getMaxLevelToShow(int level, int maxLevel);

} // namespace ResearchInformationPopupVariant

} // namespace veldrane
