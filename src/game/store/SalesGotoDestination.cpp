/*
 * Opens the gold store, either straight through `OpenGoldStore` or by way of `go`, which answers
 * only to its own uid and runs the finish callback afterwards.
 */
#include "game/store/SalesGotoDestination.h"

#include "game/diagnostics/BIClientController.h"
#include "game/store/GoldStoreScene.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"

namespace veldrane {

Ref<rml::Document> SalesGotoDestination::OpenGoldStore(const Value& params) {
    // Posted ahead of the show call, so the badge is told to go even when the store was the active
    // scene already and no page comes back.
    ZRNotificationCenter::GetInstance().post(kRemoveBadgeNotification);
    // The sale icon reports its own opening.
    if (const Value referrer = params["referrer"_k];
        referrer.isPresent() && referrer.integer() != BIClientController::kReferrerSaleIcon) {
        BIClientController::SetReferrer(referrer.integer());
        BIClientController::SendEvent(BIClientController::kTypeOpenGoldStoreGoldButton);
    }
    GoldStoreScene::setParams(params);
    return GoldStoreScene::show();
}

void SalesGotoDestination::go(std::string_view uid, const Value& params, OnFinish onFinish) {
    if (uid != kUid)
        return;
    // The page is dropped here: `onFinish` runs right after the call, whether or not a page was
    // returned.
    OpenGoldStore(params);
    if (onFinish)
        onFinish();
}

std::optional<GotoDestination::Info> SalesGotoDestination::destinationInfo(std::string_view) const {
    return Info{.title = std::string(PAGENAME), .desc = std::string(DESC)};
}

} // namespace veldrane
