#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "base/Value.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

/// Services that a phone has and a desktop has not. Here they note each call and send nothing. Their `deliver...`
/// operations stand for what the real service would report, and take effect on the next frame.
namespace veldrane::platform {

class HttpClient;

struct ServiceCall {
    std::string operation;
    std::vector<std::string> arguments;

    bool operator==(const ServiceCall&) const = default;
};

class RecordingService {
public:
    /// The latest calls, oldest first.
    const std::vector<ServiceCall>& calls() const { return _calls; }

protected:
    void record(std::string operation, std::vector<std::string> arguments = {});

private:
    std::vector<ServiceCall> _calls;
};

class PushService final : public RecordingService, public Singleton<PushService> {
public:
    void registerForPushNotifications() { record("registerForPushNotifications"); }
    /// Empty until a token has arrived.
    const std::string& getPushToken() const { return _token; }
    const std::string& getPushService() const { return _service; }

    void deliverToken(std::string token, std::string service);
    void deliverRegistrationFailure(std::string message);
    void deliverNotification(Value note);

    /// The application's id with the push service, where it has one.
    std::string gcmAppId;

private:
    std::string _token;
    std::string _service;
};

class Attribution final : public RecordingService, public Singleton<Attribution> {
public:
    void start(std::string json) { record("start", {std::move(json)}); }
    void trackEvent(std::string json) { record("trackEvent", {std::move(json)}); }
    void addSessionCallbackParameter(std::string key, std::string value);
    void addSessionPartnerParameter(std::string key, std::string value);

    /// The link becomes `ApplicationInfo::directDeeplinkUrl`.
    void deliverDeferredDeeplink(std::string url, std::string partner = {}, Value data = {});
    /// The id becomes `ApplicationInfo::advertisingId`.
    void deliverAdvertisingId(std::string id);

    std::string appToken;
    /// The partner's name and its data about the link.
    Signal<const std::string&, const Value&> deferredDeeplinkArrived;
};

struct StoreProduct {
    std::string storeId;
    /// As the store shows it, such as "$4.99".
    std::string priceText;
    double price = 0;
    std::string currency;
    /// Above 0 for a subscription.
    int subscriptionDays = 0;
};

struct PurchaseResult {
    enum class Status { Purchased, Cancelled, Failed };

    std::string storeId;
    Status status = Status::Failed;
    std::string transactionId;
    std::string receipt;
};

/// A desktop has no store of its own, so it plays a test store: it asks the player to confirm what is only a test and
/// has the server named by `testStoreUrl` price its products and sign its receipts. Without that server every purchase
/// fails and no product has a price.
class PurchaseService final : public RecordingService, public Singleton<PurchaseService> {
public:
    PurchaseService();
    ~PurchaseService();

    /// The products arrive with "IAP.productsLoaded".
    void requestProducts(std::vector<std::string> storeIds);
    std::optional<StoreProduct> findProduct(std::string_view storeId) const;

    /// The outcome arrives through `purchaseFinished`. One purchase runs at a time: another fails at once.
    /// `name` is what the player knows the product by; without one the dialog names the store's id.
    void purchase(std::string storeId, std::string payload, std::string name = {});
    bool isPurchasing() const { return _purchasing; }

    void refreshRecentPurchases(bool forced) { record("refreshRecentPurchases", {forced ? "forced" : "plain"}); }
    /// Item uids.
    const std::set<std::string>& getRecentPurchases() const { return _recentPurchases; }

    void deliverProducts(std::vector<StoreProduct> products);
    void deliverPurchaseResult(PurchaseResult result);

    /// The country of the user's store, where it tells.
    std::string countryCode;
    /// The test store's server: `products` and `purchase` below it.
    std::string testStoreUrl;
    Signal<const PurchaseResult&> purchaseFinished;

private:
    void confirmed(const std::string& storeId, const std::string& payload);
    void finish(PurchaseResult result);

    Ref<HttpClient> _http;
    bool _purchasing = false;
    std::vector<StoreProduct> _products;
    std::set<std::string> _recentPurchases;
};

class Telemetry final : public RecordingService, public Singleton<Telemetry> {
public:
    void connect(std::string host) { record("connect", {std::move(host)}); }
};

class CrashUpload final : public RecordingService, public Singleton<CrashUpload> {
public:
    void sendReport(std::string destination, std::string reportPath, std::string message);
    /// An error that the client survived.
    void sendEvent(std::string message) { record("sendEvent", {std::move(message)}); }
};

} // namespace veldrane::platform
