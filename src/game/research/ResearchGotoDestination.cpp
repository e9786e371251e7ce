/*
 * Resolves a uid to a flow, to a yes or no, or to a title. All three methods know the same uids
 * and try the generic one first, then researches, then trees, so a new kind of uid has to be added
 * to each of them.
 */
#include "game/research/ResearchGotoDestination.h"

#include "game/buildings/goto/GotoUtil.h"
#include "game/research/Research.h"
#include "game/research/ResearchCategory.h"
#include "game/research/ResearchFlows.h"
#include "game/rules/flows/RequirementFlow.h"

namespace veldrane {

void ResearchGotoDestination::go(std::string_view uid, const Value&, OnFinish onFinish) {
    // The city scene is set before the uid is looked at, so this happens for an unknown uid too.
    GotoUtil::SetCityScene();
    if (uid == kGenericUid)
        RequirementFlow::GotoBuilding(BUILDING_UID, {}, {}, true);
    else if (Research::GetByUID(uid))
        RequirementFlow::RequireResearch(nullptr, uid, {}, true);
    else if (ResearchCategory::GetByUID(uid))
        RequirementFlow::RequireResearchCategory(nullptr, uid, {}, true);
    else
        return;
    // Reached only if one of the flows was started; the unknown uid has returned above.
    if (onFinish)
        onFinish();
}

bool ResearchGotoDestination::canAccess(std::string_view uid) const {
    return uid == kGenericUid || Research::GetByUID(uid) || ResearchCategory::GetByUID(uid);
}

std::optional<GotoDestination::Info> ResearchGotoDestination::destinationInfo(std::string_view uid) const {
    if (uid == kGenericUid)
        return Info{std::string(PAGENAME), std::string(DESC)};
    if (const Research* research = Research::GetByUID(uid))
        return Info{research->getName(), {}};
    if (const ResearchCategory* category = ResearchCategory::GetByUID(uid))
        return Info{category->getName(), {}};
    return std::nullopt;
}

} // namespace veldrane
