/*
 * Decides what happens when the player uses one of three alliance items: renaming, resetting the
 * research donation limit, or teleporting to the alliance's territory. Each helper checks its
 * condition first and ends the use on every path, by releasing it, completing it or passing it on.
 * The helpers are local to this code, so they can be reached only through the table that
 * Register() adds.
 */
#include "game/alliance/AllianceItemUses.h"

#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceRank.h"
#include "game/alliance/AllianceResearch.h"
#include "game/alliance/war/AllianceTerritoryBuilding.h"
#include "game/items/catalogue/use/UseTables.h"
#include "game/world/WorldScene.h"

namespace veldrane::AllianceItemUses {

namespace {

using namespace UseSteps;

void useRenameAllianceHelper(const Use& use) {
    // The rank is optional: without one, or with one too low, the use is released without a
    // notice.
    const auto rank = AllianceController::GetInstance().memberRank();
    if (!rank || *rank < AllianceRank::getRequiredRank(AllianceRank::ALLIANCERANK_EDIT_NAME_TAG))
        use.release();
    else if (use.param("context") == "rename")
        use.succeed(use.buy);
    else
        handOver(use, "alliance_edit_alliance.rml");
}

void useAllianceResearchDonationLimitResetHelper(const Use& use) {
    // The reset is sent only if some of the limit has been used, so the item is not spent on
    // nothing.
    if (AllianceResearchUtils::HasUsedLimit())
        return send(use.request("research_inventory", "use_alliance_research_donation_reset_limit"));
    showNotice("alliance_research_donation_reset_empty");
    use.releaseAndFail();
}

void useAllianceTerritoryTeleportHelper(const Use& use) {
    if (!AllianceController::GetInstance().hasAlliance())
        return stopWithNotice(use, "alliancecontroller_not_in_alliance");
    const auto headquarters = AllianceTerritoryBuilding::GetTerritories("territory_fortress_01");
    // Must precede front() below, which is undefined on an empty list.
    if (headquarters.empty())
        return stopWithNotice(use, "no_crew_hq");
    // The item is let go before the scene changes, as this helper only opens the map at the first
    // headquarters and sends no request.
    use.release();
    WorldScene::OpenTo(headquarters.front()->location());
}

constexpr UseTables::Entry kGuardedHelpers[] = {
    {FavorItem::kTypeRenameAlliance, useRenameAllianceHelper},
    {FavorItem::kTypeAllianceResearchDonationLimitReset, useAllianceResearchDonationLimitResetHelper},
    {FavorItem::kTypeAllianceTerritoryTeleport, useAllianceTerritoryTeleportHelper},
};

} // namespace

void Register() {
    UseTables::Add(UseTables::Table::GuardedHelper, kGuardedHelpers);
}

} // namespace veldrane::AllianceItemUses
