#include "platform/device/ExternalServices.h"

#include "platform/app/Application.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"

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
    if (_calls.size() == kCallsKept)
        _calls.erase(_calls.begin());
    _calls.push_back({std::move(operation), std::move(arguments)});
}

void PushService::deliverToken(std::string token, std::string service) {
    nextFrame([this, token = std::move(token), service = std::move(service)] {
        _token = token;
        _service = service;
        post(notifications::kPushNotificationToken, {{"token", token}, {"push_service", service}});
    });
}

void PushService::deliverRegistrationFailure(std::string message) {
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
        ApplicationInfo::GetInstance().directDeeplinkUrl = url;
        post(notifications::kDeeplinkUpdateAvailable);
        deferredDeeplinkArrived.emit(partner, data);
    });
}

void Attribution::deliverAdvertisingId(std::string id) {
    nextFrame([id = std::move(id)] {
        ApplicationInfo::GetInstance().advertisingId = id;
        post(notifications::kAndroidAdId);
    });
}

std::optional<StoreProduct> PurchaseService::findProduct(std::string_view storeId) const {
    for (const StoreProduct& product : _products)
        if (product.storeId == storeId)
            return product;
    return std::nullopt;
}

void PurchaseService::purchase(std::string storeId, std::string payload) {
    record("purchase", {std::move(storeId), std::move(payload)});
}

void PurchaseService::deliverProducts(std::vector<StoreProduct> products) {
    nextFrame([this, products = std::move(products)] {
        _products = products;
        post(notifications::kProductsLoaded);
    });
}

void PurchaseService::deliverPurchaseResult(PurchaseResult result) {
    nextFrame([this, result = std::move(result)] { purchaseFinished.emit(result); });
}

void PurchaseService::deliverRecentPurchases(std::set<std::string> itemUids) {
    nextFrame([this, itemUids = std::move(itemUids)] { _recentPurchases = itemUids; });
}

void CrashUpload::sendReport(std::string destination, std::string reportPath, std::string message) {
    record("sendReport", {std::move(destination), std::move(reportPath), std::move(message)});
}

} // namespace veldrane::platform
