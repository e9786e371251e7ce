/*
 * Keeps the sales fetched from the server and opens the gold store at a chosen one. Timers,
 * `syncGoldStore` and `resumeSyncNow` all lead to `sync`, which lets one fetch run at a time, and
 * a successful answer goes on to `synced`. The methods that offer a sale pick it from the active
 * ones and end in `showSale`, which also records whether a login sale is on screen. That flag
 * lasts until a scene other than the store takes over, and the game flow reads it to know whether
 * it must wait.
 */
#include "game/store/PromotionController.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/engine/GameTimer.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "game/app/StartupProgress.h"
#include "game/app/flow/GameFlowController.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/FavorView.h"
#include "game/store/GoldStoreScene.h"
#include "game/store/PurchasingController.h"
#include "platform/app/ServerTime.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

constexpr std::string_view kSaleClass = "empireinappsale";
/// A fetch that failed is tried again a second later, then every two seconds: it is one class, and the store and the
/// login sale wait for it.
constexpr double kFirstRetry = 1;
constexpr double kLongestRetry = 2;
/// A fetch that has heard nothing for this long, as when its answer was lost, no longer holds up the next one.
constexpr double kSyncPatience = 10;

bool sells(const EmpireInAppSale& sale, std::string_view itemUid) {
    for (const Value& entry : sale.contents().items())
        if (entry["uid"_k].view() == itemUid)
            return true;
    return false;
}

} // namespace

PromotionController::PromotionController() {
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    _observers += center.addObserver(AppStartupManager::GAME_FULLY_STARTED_NOTIFICATION,
                                     _lifetime.guard([this] { scheduleSync(); }));
    // The change into the store itself is ignored, since that is the login sale opening. The next
    // change to another scene ends it, and the flag is cleared before the post so that observers
    // who ask `isLoginSaleActive` already hear false.
    _observers += center.addObserver(SceneManager::kSceneChanged, _lifetime.guard([this](const Notification& notice) {
        if (!_loginSaleShown || notice.userInfo["scene_name"_k].view() == GoldStoreScene::kName)
            return;
        _loginSaleShown = false;
        ZRNotificationCenter::GetInstance().post(LOGIN_SALE_CLOSED);
    }));
}

PromotionController::~PromotionController() {
    if (_timer)
        _timer->cancel();
}

void PromotionController::scheduleSync() {
    armTimer(serverTime());
}

// Only ever brings the next fetch forward. With the timer set for 100, a call for 150 is ignored
// and one for 80 moves it to 80; a time that is not in the future is ignored too.
void PromotionController::prioritizeSync(double time) {
    if (time <= serverTime())
        return;
    if (_timer && _timer->isActive() && _timer->fireTime() <= time)
        return;
    armTimer(time);
}

void PromotionController::armTimer(double time) {
    // The timer is made once and then reused, so its listener is added a single time however often
    // it is armed.
    if (!_timer) {
        _timer = make<GameTimer>();
        _timerListener = _timer->addListener(_lifetime.guard([this] { sync(false); }));
    }
    _timer->schedule(time);
}

void PromotionController::onSyncedContextualSales() {
    forceContextualSync = false;
}

// Without `force`, a request made during a fetch is dropped. With it, `sync` notes the request and
// another fetch follows the current one.
void PromotionController::syncGoldStore(std::optional<int>, bool, bool force) {
    if (force || !_syncing)
        sync(false);
}

void PromotionController::retryLater() {
    // From 0 the delay becomes 1, then 2, and then stays at 2 because the doubled 4 is capped.
    // `synced` sets it back to 0.
    _retryDelay = std::min(kLongestRetry, _retryDelay > 0 ? _retryDelay * 2 : kFirstRetry);
    _retry = make<ZRTimer>(_retryDelay, _lifetime.guard([this] { sync(false); }));
}

void PromotionController::sync(bool resume) {
    if (!NetSession::IsLoggedIn())
        return retryLater();
    // For a fetch begun at 100, a call at 105 only sets `_again`, while one at 110 starts a new
    // fetch because 10 is no longer under the limit.
    if (_syncing && systemTime() - _syncStarted < kSyncPatience) {
        _again = true;
        return;
    }
    _syncing = true;
    _syncStarted = systemTime();
    NetSession::GetCurrent().fetchClasses({std::string(kSaleClass)},
                                          _lifetime.guard([this, resume] { synced(resume); }),
                                          _lifetime.guard([this, resume](const NetError& error) {
                                              _syncing = false;
                                              log::warning("The sales could not be fetched: %s", error.error);
                                              // A resume is declared complete after a failure as
                                              // well, so whatever waits for it is not held up by a
                                              // failed fetch.
                                              if (resume)
                                                  EmpireInAppSale::SyncComplete();
                                          }));
}

void PromotionController::synced(bool resume) {
    _syncing = false;
    _retryDelay = 0;
    _retry.cancel();
    // Products are requested for all known sales, not just the active ones, and before the resume
    // and the game flow are told of the update.
    std::vector<int> storeIds;
    for (const Ref<EmpireInAppSale>& sale : EmpireInAppSale::GetAll())
        storeIds.push_back(sale->store_id());
    PurchasingController::GetInstance().requestProducts(storeIds);
    if (resume)
        EmpireInAppSale::SyncComplete();
    GameFlowController::getInstance().onSalesUpdated();
    // However many calls came in during the fetch, they lead to one more. The mark is cleared
    // first so that the follow-up does not repeat itself.
    if (std::exchange(_again, false))
        scheduleSync();
}

// Fetches directly rather than through `sync`, so the state of the regular fetches is untouched.
// The id is compared as text, and the sale is shown as a login sale.
void PromotionController::showDebugLoginSale(const std::string& saleId, const std::string& /*text*/) {
    const auto show = [saleId] {
        for (const auto& [id, sale] : EmpireInAppSale::GetAllActive())
            if (std::to_string(id) == saleId)
                return GetInstance().showSale(sale, BIClientController::kReferrerSaleIcon, true);
        log::warning("No active sale has the id %s", saleId);
    };
    NetSession::GetCurrent().fetchClasses(
        {std::string(kSaleClass)}, GetInstance()._lifetime.guard(show),
        [](const NetError& error) { log::warning("The sales could not be fetched: %s", error.error); });
}

void PromotionController::resumeSyncNow() {
    GetInstance().sync(true);
}

std::vector<Ref<EmpireInAppSale>> PromotionController::SalesForPage(std::string_view page) {
    std::vector<Ref<EmpireInAppSale>> found;
    for (const auto& [id, sale] : EmpireInAppSale::GetAllActive()) {
        const std::vector<std::string> pages = sale->getContextualPageNames();
        if (std::find(pages.begin(), pages.end(), page) != pages.end())
            found.push_back(sale);
    }
    // Callers take the front element as the sale to offer, so this order decides which one wins
    // when several name the same page.
    stableSort(found, EmpireInAppSale::ComesFirst);
    return found;
}

// A null `sale` opens the store without scrolling to anything, and an empty `only` leaves it
// unfiltered.
void PromotionController::showSale(const Ref<EmpireInAppSale>& sale, int referrer, bool isLoginSale,
                                   const std::vector<Ref<EmpireInAppSale>>& only) {
    Value params = {{"referrer", referrer}};
    if (sale)
        params.set("scroll_to_sale"_k, sale->fp_id());
    if (!only.empty()) {
        Value ids = Value::list();
        for (const Ref<EmpireInAppSale>& shown : only)
            ids.push(shown->fp_id());
        params.set(Key(GoldStoreScene::kFilteredSales), ids);
    }
    ItemShop::OpenGoldStore(params);
    // Read after the store was asked to open, because the flag may be set only if the store really
    // became the active scene.
    _loginSaleShown = isLoginSale && SceneManager::GetInstance().getActiveSceneName() == GoldStoreScene::kName;
}

// Takes the first match in the order of the active sales, without sorting by `ComesFirst`.
void PromotionController::tryToLaunchDelayedNewUserSale(int) {
    for (const auto& [id, sale] : EmpireInAppSale::GetAllActive()) {
        if (sale->integer("new_user_sale"_k) > 0) {
            GetInstance().showSale(sale, BIClientController::kReferrerSaleIcon, true);
            return;
        }
    }
}

bool PromotionController::launchLoginSale() {
    const std::vector<Ref<EmpireInAppSale>> sales = SalesForPage(kLoginPage);
    if (sales.empty())
        return false;
    GetInstance().showSale(sales.front(), BIClientController::kReferrerSaleIcon, true);
    // False also when a sale was found but the store did not become active, so the caller does not
    // wait for a closing that never comes.
    return GetInstance()._loginSaleShown;
}

bool PromotionController::isLoginSaleActive() {
    // Having no controller yet counts as no login sale.
    const PromotionController* existing = Existing();
    return existing && existing->_loginSaleShown;
}

// Opens nothing when no sale names the page, unlike `showContextualSale`, which then opens the
// plain store.
void PromotionController::tryShowSaleBeforeChest() {
    const std::vector<Ref<EmpireInAppSale>> sales = SalesForPage(kBeforeChestPage);
    if (!sales.empty())
        GetInstance().showSale(sales.front(), BIClientController::kReferrerSaleIcon, false);
}

void PromotionController::showContextualSale(std::string_view page, int referrer) {
    const std::vector<Ref<EmpireInAppSale>> sales = SalesForPage(page);
    GetInstance().showSale(sales.empty() ? nullptr : sales.front(), referrer, false);
}

void PromotionController::ShowSalesByUid(std::string_view itemUid, int referrer) {
    std::vector<Ref<EmpireInAppSale>> found;
    for (const Ref<EmpireInAppSale>& sale : EmpireInAppSale::GetActiveByFormat(FavorView::kFormatTraditional))
        if (sells(*sale, itemUid))
            found.push_back(sale);
    stableSort(found, EmpireInAppSale::ComesFirst);
    // All matches go along as the filter. If sales 7 and 9 hold the item and 7 sorts first, the
    // store shows just those two and scrolls to 7; with no match it opens unfiltered.
    GetInstance().showSale(found.empty() ? nullptr : found.front(), referrer, false, found);
}

void PromotionController::showSubscriptionSale(int referrer) {
    const PurchasingController& store = PurchasingController::GetInstance();
    std::vector<Ref<EmpireInAppSale>> found;
    for (const Ref<EmpireInAppSale>& sale : EmpireInAppSale::GetActiveByFormat(FavorView::kFormatTraditional))
        if (store.subscriptionDays(sale->store_id()))
            found.push_back(sale);
    stableSort(found, EmpireInAppSale::ComesFirst);
    // No filter is passed, so the store keeps its other sales and only scrolls to the first
    // subscription.
    GetInstance().showSale(found.empty() ? nullptr : found.front(), referrer, false);
}

void PromotionController::showFullScreen(std::int64_t fpId) {
    const Ref<EmpireInAppSale> sale = EmpireInAppSale::Get(fpId);
    // A sale that is gone opens nothing here, not even the plain store.
    if (!sale)
        return log::warning("Sale %s is no longer offered", fpId);
    GetInstance().showSale(sale, BIClientController::GetLastReferrer().value_or(BIClientController::kReferrerSaleIcon),
                           false);
}

Markup PromotionController::rasterizeNumber(double amount) {
    return markup("<span class='raster_number' donttranslate='true'>{}</span>", comma_format(amount));
}

// Contextual, item and subscription sales pass false for `isLoginSale`, so opening the store for
// them does not hold the flow.
bool PromotionController::flowHasControl() {
    return isLoginSaleActive();
}

} // namespace veldrane
