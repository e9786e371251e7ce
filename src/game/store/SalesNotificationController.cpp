/*
 * Decides which sale badges are lit, from a kept copy of the sale tabs and a stored time at which
 * the badge feature was last seen. A sale change renews the copy and emits `notification_event`;
 * the feature's switches and the shared seen signal only emit it, because the feature's state is
 * read again at each query. The event carries no data, so listeners must ask again. The data store
 * and the seen signal live in the runtime's shared state, where the static methods reach them
 * without an instance.
 */
#include "game/store/SalesNotificationController.h"

#include "base/Json.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/settings/PersistentDataStore.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

struct Shared {
    std::unique_ptr<PersistentDataStore> store =
        std::make_unique<PersistentDataStore>(SalesNotificationController::kNamespace);
    Signal<> seenFeatureEvent;
};

bool hasGiveaway(const std::vector<Ref<EmpireInAppSale>>& sales) {
    for (const Ref<EmpireInAppSale>& sale : sales)
        if (sale->isActive() && sale->isGiveAway())
            return true;
    return false;
}

bool tabHasGiveaway(const EmpireInAppSale::Tab& tab) {
    for (const EmpireInAppSale::SubTab& subtab : tab.subtabs)
        if (hasGiveaway(subtab.sales))
            return true;
    return false;
}

} // namespace

SalesNotificationController::SalesNotificationController() {
    _listeners += EmpireInAppSale::_addClassListener([this] { onEmpireInAppSaleChange(); });
    const auto tell = [this] { notification_event.emit(); };
    _listeners += GameFeatureCohort::addActivateListener(kFeatureToListen, tell);
    _listeners += GameFeatureCohort::addDeactivateListener(kFeatureToListen, tell);
    _listeners += Runtime::get<Shared>().seenFeatureEvent.connect(tell);
    // Fills `_tabs` at once; without this call no giveaway would be found until the first sale
    // change.
    onEmpireInAppSaleChange();
}

SalesNotificationController::~SalesNotificationController() = default;

PersistentDataStore& SalesNotificationController::store() {
    return *Runtime::get<Shared>().store;
}

void SalesNotificationController::onEmpireInAppSaleChange() {
    _tabs = EmpireInAppSale::GetTabs();
    notification_event.emit();
}

bool SalesNotificationController::hasNotifications() const {
    if (ShouldShowBadgeForFeature())
        return true;
    for (const EmpireInAppSale::Tab& tab : _tabs)
        if (tabHasGiveaway(tab))
            return true;
    return false;
}

bool SalesNotificationController::getNotificationsForCategory(const std::optional<Category>& category) const {
    // No category stands for the gold-store button, the one place where the feature's own badge
    // counts as well.
    if (!category)
        return hasNotifications();
    for (const EmpireInAppSale::Tab& tab : _tabs) {
        if (tab.tab_id != category->tab)
            continue;
        if (!category->subtab)
            return tabHasGiveaway(tab);
        for (const EmpireInAppSale::SubTab& subtab : tab.subtabs)
            if (subtab.sub_tab_id == *category->subtab)
                return hasGiveaway(subtab.sales);
        return false;
    }
    return false;
}

void SalesNotificationController::SetSeenBadgeForFeature() {
    // Nothing is written while the feature is off. Storing the time tells no listener;
    // `FireSeenFeatureEvent` does that.
    if (GameFeatureProvince::isActive(kFeatureToListen))
        store().set(kFeatureToListen, json::encode(Value{{"seen", serverTime()}}));
}

void SalesNotificationController::FireSeenFeatureEvent() {
    Runtime::get<Shared>().seenFeatureEvent.emit();
}

bool SalesNotificationController::ShouldShowBadgeForFeature() {
    if (!GameFeatureProvince::isActive(kFeatureToListen))
        return false;
    // Text that does not decode gives 0, which counts as never seen.
    const std::optional<Value> stored = json::decode(store().get(kFeatureToListen).value_or("{}"));
    const double seen = stored ? (*stored)["seen"_k].number() : 0;
    if (seen == 0)
        return true;
    // A new activation raises the badge again: seen at 900 and activated at 1000 shows it, seen at
    // 1000 or later does not. Without an activation time the comparison is with 0 and the badge
    // stays down.
    return seen < GameFeatureCohort::getActivateTs(Key(kFeatureToListen)).value_or(0);
}

} // namespace veldrane
