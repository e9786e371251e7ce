/*
 * Offers the player another build queue by way of offerQueue, unless the city's count has reached
 * its maximum.
 */
#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/city/buffs/QueueOffer.h"
#include "game/diagnostics/BIClientController.h"
#include "game/store/FavorView.h"

namespace veldrane {

bool Building::UseBuildQueueItem() {
    // At the maximum no offer opens and the result is false; otherwise it is offerQueue's own.
    if (City::current()->getBuildQueueInUseCount() >= City::kBuildQueueMax)
        return false;
    return offerQueue({.itemType = "SecondBuildQueue",
                       .title = "buy_second_build_queue_title",
                       .description = "buy_second_build_queue_desc",
                       .storePage = FavorView::PAGE_SECOND_BUILD,
                       .referrer = BIClientController::kReferrerPageSecondBuild});
}

} // namespace veldrane
