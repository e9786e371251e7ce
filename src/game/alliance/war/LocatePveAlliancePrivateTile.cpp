/*
 * Checks a private tile's expiry against server time and sends the request that removes a found
 * target.
 */
#include "game/alliance/war/LocatePveAlliancePrivateTile.h"

#include "framework/net/NetController.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

bool AlliancePrivateTile::isExpired() const {
    // The expiry moment itself counts as expired: a tile ending at 100 is expired at 100.
    return isExpirable() && getExpirationTime() <= serverTime();
}

void LocatePveAlliancePrivateTile::despawn() const {
    NetController::GetInstance().netRequest(
        {.controller = "locate_pve",
         .action = "despawn",
         .params = {{"alliance_id", alliance_id()}, {"locate_pve_alliance_private_tile_id", id()}},
         ._noqueue = true});
}

} // namespace veldrane
