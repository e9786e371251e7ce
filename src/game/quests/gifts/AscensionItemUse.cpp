/*
 * Ties the items of the ascension type to a handler that opens the invitation page for the
 * campaign matching the used item, or shows an error when no such campaign is active or the
 * feature's cohort is off.
 */
#include "game/quests/gifts/AscensionItemUse.h"

#include "framework/data/GameFeatureCohort.h"
#include "framework/ui/views/PageView.h"
#include "game/items/catalogue/use/UseTables.h"
#include "game/quests/gifts/AscendFriendCampaign.h"

namespace veldrane::AscensionItemUse {

namespace {

using namespace UseSteps;

void requestUseAscensionToken(const Use& use) {
    use.release();
    const auto campaign = AscendFriendCampaign::GetByInviteItem(use.item().uid());
    if (campaign && GameFeatureCohort::isActive("AscendFriendInviteFeature"))
        PageView::Push("ascend_friend", "ascend_friend", {{"campaign", campaign}, {"invite_item", &use.item()}});
    else
        showError("ascend_friend", "ascend_friend_unavailable");
}

constexpr UseTables::Entry kPrimaryFlows[] = {
    {FavorItem::kTypeAscension, requestUseAscensionToken},
};

} // namespace

// Must run before such an item is used: the handler is reachable only through this table entry.
void Register() {
    UseTables::Add(UseTables::Table::PrimaryFlow, kPrimaryFlows);
}

} // namespace veldrane::AscensionItemUse
