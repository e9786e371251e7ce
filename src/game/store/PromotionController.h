#pragma once

#include "base/Markup.h"
#include "base/Runtime.h"
#include "base/Signal.h"
#include "platform/app/ZRTimer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class GameTimer;
class EmpireInAppSale;

/// When the player's sales are fetched, and how a sale is put before the player: at login, in context of a page, by
/// an item that it sells.
///
/// Sales come only with the sale fetch (`sync/get` of "empireinappsale"). It runs once the game has started, when the
/// server says that sales are ready, at the earliest time at which a sale changes, on a resume and when the store
/// opens; requests that come while one runs are merged into one more fetch after it.
class PromotionController final : public Singleton<PromotionController> {
public:
    /// Posted when the player closes the login sale.
    static constexpr std::string_view LOGIN_SALE_CLOSED = "PromotionController.LOGIN_SALE_CLOSED";
    /// The page of a sale offered as the game comes up.
    static constexpr std::string_view kLoginPage = "login";
    /// The page of a sale offered before a chest is opened.
    static constexpr std::string_view kBeforeChestPage = "before_chest";

    PromotionController();
    ~PromotionController();

    /// The next fetch also asks for the sales offered in context.
    bool forceContextualSync = false;

    /// A fetch soon, merged with any other that is asked for in the meantime.
    void scheduleSync();
    /// A fetch at that server time, or at an earlier one already planned; a time that has passed is ignored.
    void prioritizeSync(double serverTime);
    void onSyncedContextualSales();
    /// A fetch for the store now; `force` fetches even while one runs.
    void syncGoldStore(std::optional<int> referrer = std::nullopt, bool quiet = false, bool force = false);
    bool isSyncing() const { return _syncing; }

    /// Fetches the sales at once; the sales side then calls `GameFlowController::onSalesUpdated`.
    static void resumeSyncNow();
    /// `reason` is one of `GameFlowController::ShowSalesReason`.
    static void tryToLaunchDelayedNewUserSale(int reason);
    /// Whether a login sale opened.
    static bool launchLoginSale();
    static bool isLoginSaleActive();
    static void tryShowSaleBeforeChest();
    /// `referrer` is one of BIClientController's.
    static void showContextualSale(std::string_view page, int referrer);
    static void ShowSalesByUid(std::string_view itemUid, int referrer);
    /// The store at the best subscription offer, or at its start when none is offered.
    static void showSubscriptionSale(int referrer);
    /// The sale in the store, in view, with the last referrer.
    static void showFullScreen(std::int64_t fpId);
    /// The premium amount as the headers draw it.
    static Markup rasterizeNumber(double amount);
    /// Whether a sale holds the screen.
    static bool flowHasControl();

    /// Fetches the sales anew, then shows the sale of that id as the login sale.
    static void showDebugLoginSale(const std::string& saleId, const std::string& text);
    /// A developer's switch: whether contextual sale popups name their store page.
    static void ToggleShowContextualSalePageName() {
        GetInstance().showContextualSalePageName = !GetInstance().showContextualSalePageName;
    }
    bool showContextualSalePageName = false;

    /// The active sales offered on that page, best first.
    static std::vector<Ref<EmpireInAppSale>> SalesForPage(std::string_view page);

private:
    void sync(bool resume);
    void synced(bool resume);
    /// Opens the store at the sale; with `only`, the store shows those sales alone until the player asks for all.
    void showSale(const Ref<EmpireInAppSale>& sale, int referrer, bool isLoginSale,
                  const std::vector<Ref<EmpireInAppSale>>& only = {});
    void armTimer(double serverTime);
    void retryLater();

    bool _syncing = false;
    double _syncStarted = 0;
    bool _again = false;
    bool _loginSaleShown = false;
    Ref<GameTimer> _timer;
    ScopedTimer _retry;
    double _retryDelay = 0;
    Connection _timerListener;
    Connections _observers;
    Lifetime _lifetime;
};

} // namespace veldrane
