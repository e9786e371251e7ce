/*
 * Stands in for a phone's push, attribution, store and crash services by noting calls in a bounded
 * list and by turning simulated reports into notifications and signals. The `deliver` operations
 * wait for the next frame, so callers never see an effect inside their own call. Purchases go
 * further: a dialog asks the player, a test server answers, and a single flag spans the whole
 * exchange. That flag is set when the dialog opens and cleared just before the outcome is
 * announced.
 */
#include "platform/device/ExternalServices.h"

#include "platform/app/Application.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/gfx/Alert.h"
#include "platform/net/HttpClient.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Strings.h"

namespace veldrane::platform {
namespace {

constexpr std::size_t kCallsKept = 256;

void nextFrame(Application::Callback callback) {
    Application::GetInstance().callNextFrame(std::move(callback));
}

void post(std::string_view name, const Value& values = {}) {
    ZRNotificationCenter::GetInstance().post(name, values);
}

} // namespace

void RecordingService::record(std::string operation, std::vector<std::string> arguments) {
    // The list holds at most 256 calls; the oldest makes room for the new one.
    if (_calls.size() == kCallsKept)
        _calls.erase(_calls.begin());
    _calls.push_back({std::move(operation), std::move(arguments)});
}

void PushService::deliverToken(std::string token, std::string service) {
    nextFrame([this, token = std::move(token), service = std::move(service)] {
        // The fields change in the same callback as the post and before it, so whoever handles the
        // notification already reads the new token from the getters.
        _token = token;
        _service = service;
        post(notifications::kPushNotificationToken, {{"token", token}, {"push_service", service}});
    });
}

void PushService::deliverRegistrationFailure(std::string message) {
    // Only the message is passed on; a token that arrived earlier stays in place.
    nextFrame([message = std::move(message)] {
        const Value error = {{"message", message}};
        post(notifications::kPushNotificationRegisterFailed, {{"error", error}});
    });
}

void PushService::deliverNotification(Value note) {
    nextFrame([note = std::move(note)] { post(notifications::kApplicationPushNotification, {{"data", note}}); });
}

void Attribution::addSessionCallbackParameter(std::string key, std::string value) {
    record("addSessionCallbackParameter", {std::move(key), std::move(value)});
}

void Attribution::addSessionPartnerParameter(std::string key, std::string value) {
    record("addSessionPartnerParameter", {std::move(key), std::move(value)});
}

void Attribution::deliverDeferredDeeplink(std::string url, std::string partner, Value data) {
    nextFrame([this, url = std::move(url), partner = std::move(partner), data = std::move(data)] {
        // The link is stored first, because the notification carries no data and its handlers have
        // to look the link up. The signal follows last, with the partner's details.
        ApplicationInfo::GetInstance().directDeeplinkUrl = url;
        post(notifications::kDeeplinkUpdateAvailable);
        deferredDeeplinkArrived.emit(partner, data);
    });
}

void Attribution::deliverAdvertisingId(std::string id) {
    nextFrame([id = std::move(id)] {
        // Stored before the post for the same reason: the notification does not contain the id.
        ApplicationInfo::GetInstance().advertisingId = id;
        post(notifications::kAndroidAdId);
    });
}

// Defined here, where `HttpClient` is a complete type; the header only declares it.
PurchaseService::PurchaseService() = default;
PurchaseService::~PurchaseService() = default;

void PurchaseService::requestProducts(std::vector<std::string> storeIds) {
    // The call is noted even when there is no server or nothing to ask for. In those cases no
    // products notification follows.
    record("requestProducts", storeIds);
    if (testStoreUrl.empty() || storeIds.empty())
        return;
    if (!_http)
        _http = make<HttpClient>();
    _http->enqueueRequest(
        {.url = testStoreUrl + "/products", .params = {{"store_ids", strings::join(storeIds, ",")}}},
        [this](const HttpResponse& response) {
            // A failed request, text that is not JSON and JSON that is not a list all end the same
            // way: a warning, with the known products left as they were.
            const std::optional<Value> answer = response.isOk() ? json::decode(response.body) : std::nullopt;
            if (!answer || !answer->isList())
                return log::warning("The test store sent no products: %s", response.statusCode);
            // `deliverProducts` replaces the whole list, so the new one starts from a copy of what
            // is known. Asking for B after A therefore keeps A.
            std::vector<StoreProduct> products = _products;
            for (const Value& each : answer->items()) {
                StoreProduct product{.storeId = each["store_id"_k].text(),
                                     .priceText = each["price_text"_k].text(),
                                     .price = each["price"_k].number(),
                                     .currency = each["currency"_k].text(),
                                     .subscriptionDays = each["subscription_days"_k].integer()};
                // Removing the old entry first keeps one entry per store id, so a repeated product
                // takes the latest price.
                std::erase_if(products, [&](const StoreProduct& known) { return known.storeId == product.storeId; });
                products.push_back(std::move(product));
            }
            deliverProducts(std::move(products));
        });
}

std::optional<StoreProduct> PurchaseService::findProduct(std::string_view storeId) const {
    for (const StoreProduct& product : _products)
        if (product.storeId == storeId)
            return product;
    return std::nullopt;
}

void PurchaseService::purchase(std::string storeId, std::string payload, std::string name) {
    record("purchase", {storeId, payload});
    // A refused purchase does not go through `finish`, which would clear the flag of the purchase
    // still running. Its failure arrives on the next frame.
    if (_purchasing || testStoreUrl.empty())
        return deliverPurchaseResult({.storeId = std::move(storeId), .status = PurchaseResult::Status::Failed});
    // Stays set while the dialog is open and while the server is asked, until `finish` clears it.
    // Each path from here on has to end there, or no later purchase could start.
    _purchasing = true;
    const std::optional<StoreProduct> product = findProduct(storeId);
    // The price is only for the dialog: a product that was never loaded, or that has no price
    // text, can still be bought and shows "no price".
    const std::string price = product && !product->priceText.empty() ? product->priceText : "no price";
    gfx::Alert::Show({.title = "Test store",
                      .message = "This is a test purchase: nothing is charged. Buy " +
                                 (name.empty() ? "product " + storeId : name) + " (" + price + ")?",
                      .confirmText = "Buy",
                      .cancelText = "Cancel",
                      .dismissible = true,
                      .onDismissed = [this, storeId, payload](gfx::AlertResult result) {
                          if (result == gfx::AlertResult::Confirm)
                              return confirmed(storeId, payload);
                          // Every result other than a confirmation counts as cancelled, and the
                          // server is not asked.
                          finish({.storeId = storeId, .status = PurchaseResult::Status::Cancelled});
                      }});
}

void PurchaseService::confirmed(const std::string& storeId, const std::string& payload) {
    if (!_http)
        _http = make<HttpClient>();
    _http->enqueueRequest(
        {.url = testStoreUrl + "/purchase",
         .params = {{"store_id", storeId}, {"payload", payload}},
         .method = HttpMethod::Post},
        [this, storeId](const HttpResponse& response) {
            const std::optional<Value> answer = response.isOk() ? json::decode(response.body) : std::nullopt;
            // The receipt decides: an answer without one in text form fails the purchase even if
            // the request itself went well.
            if (!answer || !(*answer)["receipt"_k].isText()) {
                log::warning("The test store refused the purchase of %s: %s", storeId, response.statusCode);
                return finish({.storeId = storeId, .status = PurchaseResult::Status::Failed});
            }
            finish({.storeId = storeId,
                    .status = PurchaseResult::Status::Purchased,
                    .transactionId = (*answer)["transaction_id"_k].text(),
                    .receipt = (*answer)["receipt"_k].text()});
        });
}

void PurchaseService::finish(PurchaseResult result) {
    // Cleared before the signal, so that a handler can start the next purchase straight away.
    _purchasing = false;
    purchaseFinished.emit(result);
}

void PurchaseService::deliverProducts(std::vector<StoreProduct> products) {
    nextFrame([this, products = std::move(products)] {
        // Replaces the list rather than adding to it, and does so before the post, so that
        // handlers of the notification find the new products.
        _products = products;
        post(notifications::kProductsLoaded);
    });
}

void PurchaseService::deliverPurchaseResult(PurchaseResult result) {
    // Emits without touching `_purchasing`, so a result delivered this way does not end a purchase
    // that is under way.
    nextFrame([this, result = std::move(result)] { purchaseFinished.emit(result); });
}

void CrashUpload::sendReport(std::string destination, std::string reportPath, std::string message) {
    // Only the path of the report is noted; the file itself is not opened here.
    record("sendReport", {std::move(destination), std::move(reportPath), std::move(message)});
}

} // namespace veldrane::platform
