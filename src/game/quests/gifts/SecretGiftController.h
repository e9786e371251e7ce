#pragma once

#include "framework/core/containers/Counts.h"
#include "framework/core/controllers/BaseController.h"
#include "framework/core/events/LuaEvent.h"
#include "framework/net/NetRequest.h"
#include "platform/app/ZRTimer.h"

#include <functional>
#include <optional>

namespace veldrane {

class HeldToasts;

namespace rml {
class Document;
}

/// The gift that the server holds for the player until its completion time.
struct SecretGift {
    int gift_id = 0;
    CountMap reward;
    int priority = 0;
    /// The server time from which it can be collected.
    double completion_time = 0;

    Value toValue() const;
};

/// The player's one secret gift: fetched at start, replaced by the server's pushes, collected at the gift building.
class SecretGiftController final : public BaseController<SecretGiftController> {
public:
    static constexpr std::string_view kReceivedNotification = "active_secret_gift_received";
    static constexpr int kMaxRetries = 5;

    /// A gift has arrived, become collectable or been collected.
    LuaEvent<> on_update;

    void retrieveActiveSecretGift();
    /// From the server's form; an absent or empty gift clears it.
    void setActiveSecretGift(const Value& secret_gift);
    std::optional<SecretGift> getActiveSecretGift() const { return active_secretgift; }
    void onReceivedActiveSecretGiftRTE(const Value& payload);
    /// Nothing without a gift; else what shows the held toast.
    std::function<void()> onCollectGift(bool hold_toast);
    /// The collect answer: the reward's toast, shown now or when the held toasts are released.
    void onFinishCollectGift(const Value& data, const Ref<HeldToasts>& hold_toast);
    /// Null when the gift or its definition is missing.
    static std::optional<SecretGift> packSecretGiftData(const Value& secret_gift);

private:
    void init() override;
    void onFetchFailed(const NetError& error);
    void restore();

    std::optional<SecretGift> active_secretgift;
    std::optional<SecretGift> backup_active_secretgift;
    std::optional<RequestMarker> get_gift_request;
    int retrieve_gift_max_try_count = kMaxRetries;
    ScopedTimer collectable_timer;
    Connections _observers;
};

namespace SecretGiftUiController {

/// Once the gift is due: the chest popup, the collect, and the toast when the popup has closed.
void CollectGift();

} // namespace SecretGiftUiController

/// The header art of the gift collect popup.
namespace SecretgiftCollectPopupVariant {
void drawSecretGiftHeader(rml::Document& document);
void drawIlvaraGiftHeader(rml::Document& document);
} // namespace SecretgiftCollectPopupVariant

} // namespace veldrane
