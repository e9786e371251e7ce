#include "game/store/GoldButtonBadge.h"

#include "game/store/EmpireInAppSale.h"
#include "game/store/FavorView.h"
#include "game/store/PromotionController.h"
#include "game/store/SalesData.h"
#include "game/store/SalesGotoDestination.h"
#include "game/store/SalesNotificationController.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

constexpr std::string_view kMark = "!";
constexpr std::string_view kBadgeId = "gold_button_badge";

const SalesData::Sales& storeSales() {
    return EmpireInAppSale::GetByFormat(FavorView::kFormatTraditional);
}

} // namespace

GoldButtonBadge::GoldButtonBadge(Subtree button) : _button(std::move(button)) {
    _listeners += EmpireInAppSale::_addClassListener([this] {
        refresh();
        armRefresh();
    });
    _listeners += SalesNotificationController::GetInstance().addNotificationListener([this] { refresh(); });
    _listeners += ZRNotificationCenter::GetInstance().addObserver(SalesGotoDestination::kRemoveBadgeNotification,
                                                                  [this] { removeBadge(); });
    refresh();
    armRefresh();
}

std::string GoldButtonBadge::Text() {
    if (const int claimable = SalesData::GetNumClaimable(&storeSales()); claimable > 0)
        return std::to_string(claimable);
    return SalesNotificationController::GetInstance().hasNotifications() ? std::string(kMark) : std::string();
}

void GoldButtonBadge::refresh() {
    std::string text = Text();
    if (_removed && text == *_removed)
        text.clear();
    else
        _removed.reset();
    _button.setText(kBadgeId, text);
    _button.setVisible(kBadgeId, !text.empty());
}

/// A daily-login pack changes at the end of its claim period or of its extension; the sales are fetched again then.
void GoldButtonBadge::armRefresh() {
    _refresh.cancel();
    if (const std::optional<double> in = SalesData::GetDailyLoginRefreshTime(storeSales()))
        _refresh = make<ZRTimer>(*in, [] { PromotionController::GetInstance().syncGoldStore(); });
}

/// The player has seen the store, and with it the badge feature. What the badge said stays away until it changes.
void GoldButtonBadge::removeBadge() {
    _removed = Text();
    SalesNotificationController::SetSeenBadgeForFeature();
    SalesNotificationController::FireSeenFeatureEvent();
    refresh();
}

} // namespace veldrane
