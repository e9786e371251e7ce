#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "game/store/EmpireInAppSale.h"

#include <memory>
#include <optional>

namespace veldrane {

class PersistentDataStore;

/// Where the store shows a badge for sales: on the gold-store button, a tab or a subtab. An active giveaway raises the
/// badge of the tabs that hold it; the button's also rises once after the badge feature was switched on.
class SalesNotificationController final : public Singleton<SalesNotificationController> {
public:
    static constexpr std::string_view kFeatureToListen = "GoldButtonBadgeFeature";
    static constexpr std::string_view kNamespace = "SalesNotificationController";

    /// A tab position and, optionally, a subtab position within it, as `GetTabs` numbers them.
    struct Category {
        int tab = 0;
        std::optional<int> subtab;
    };

    SalesNotificationController();
    ~SalesNotificationController();

    bool hasNotifications() const;
    bool getNotificationsForCategory(const std::optional<Category>& category) const;
    /// Told whenever the badges may have changed.
    Connection addNotificationListener(std::function<void()> listener) {
        return notification_event.connect(std::move(listener));
    }

    static void SetSeenBadgeForFeature();
    static bool ShouldShowBadgeForFeature();
    /// Tells every listener that the badge feature may have been seen, so that open badges update at once.
    static void FireSeenFeatureEvent();

    Signal<> notification_event;

private:
    void onEmpireInAppSaleChange();
    static PersistentDataStore& store();

    std::vector<EmpireInAppSale::Tab> _tabs;
    Connections _listeners;
};

} // namespace veldrane
