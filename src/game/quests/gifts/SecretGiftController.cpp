/*
 * Keeps the player's single secret gift in step with the server and collects it once it is due.
 * The first fetch, the server's pushes and a failed collect all go through setActiveSecretGift,
 * which rebuilds the gift, posts the notification and restarts the timer. A collect clears the
 * gift before the answer arrives and keeps a backup, which an error puts back and a success drops.
 * CollectGift ties this to the screen: it opens the popup first, then collects, and lets the toast
 * out when the popup closes.
 */
#include "game/quests/gifts/SecretGiftController.h"

#include "base/Log.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/net/RTE.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/quests/gifts/HeldToasts.h"
#include "game/quests/model/Quest.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"

namespace veldrane {
namespace {

constexpr std::string_view kMissingSession = "Missing _session param";

std::optional<int> automatedGiftId() {
    const Fields constants = SheetConstants::Namespace("SECRETGIFT");
    if (!constants.exists() || !constants.has("AUTMOMATE_SECRETGIFT_ID"_k))
        return std::nullopt;
    return constants.integer("AUTMOMATE_SECRETGIFT_ID"_k);
}

// The automated gift has one id for many definitions, so there the priority picks the entry; any
// other gift is found by its id alone. When the constant is absent, the empty optional equals no
// id and every gift takes the second path.
const StaticData* definitionOf(int giftId, int priority) {
    if (automatedGiftId() == giftId) {
        const StaticClass* automated = StaticData::FindClass("AutomateGift");
        return automated ? automated->Get(priority) : nullptr;
    }
    return TimedQuest::Get(giftId);
}

} // namespace

// Uses the keys that packSecretGiftData reads, so restore can feed the result back in. The reward
// is not read back but looked up again from the definition.
Value SecretGift::toValue() const {
    return {{"gift_id", gift_id},
            {"reward", Counts::toValue(reward)},
            {"priority", priority},
            {"completion_time", completion_time}};
}

void SecretGiftController::init() {
    // Observing starts before the first fetch is sent. The connection is kept in _observers.
    _observers += RTE::addObserver("EVENT_SECRET_GIFT_SYNCED", [](const std::string&, const Value& payload) {
        GetInstance().onReceivedActiveSecretGiftRTE(payload);
    });
    retrieveActiveSecretGift();
}

void SecretGiftController::retrieveActiveSecretGift() {
    get_gift_request = NetController::GetInstance().netRequest({
        .controller = "gift",
        .action = "get_active_secret_gift",
        .callback = guard([this](const Value& data) {
            // Taking the marker out ends the request, and an answer that finds none waiting is
            // dropped.
            if (!std::exchange(get_gift_request, std::nullopt))
                return;
            setActiveSecretGift(data);
        }),
        ._onError = guard([this](const NetError& error) { onFetchFailed(error); }),
        ._noqueue = true,
        // The retries tell the player nothing; the last failure has its own message.
        ._silent = true,
    });
}

// A missing session ends here with no retry and no message, and leaves the marker in place. Other
// failures retry at once while the count lasts: from a full count of 5, the sixth failure in a row
// shows the popup.
void SecretGiftController::onFetchFailed(const NetError& error) {
    if (error.error == kMissingSession || !std::exchange(get_gift_request, std::nullopt))
        return;
    if (retrieve_gift_max_try_count > 0) {
        --retrieve_gift_max_try_count;
        retrieveActiveSecretGift();
        return;
    }
    CommonPopups::Error({.title = "error_title", .description = "secretgift_cannot_fetch_gift"});
}

std::optional<SecretGift> SecretGiftController::packSecretGiftData(const Value& secret_gift) {
    // A completion time of 0 means that there is no gift.
    if (!secret_gift.isTable() || secret_gift["completion_time"_k].number() == 0)
        return std::nullopt;
    const int giftId = secret_gift["gift_id"_k].integer();
    const int priority = secret_gift["priority"_k].integer();
    const StaticData* definition = definitionOf(giftId, priority);
    if (!definition)
        return std::nullopt;
    // The reward comes from the static definition, not from the server's data.
    return SecretGift{.gift_id = giftId,
                      .reward = definition->counts("reward"_k),
                      .priority = priority,
                      .completion_time = secret_gift["completion_time"_k].number()};
}

// Does not fire on_update itself; callers that need it fire it afterwards.
void SecretGiftController::setActiveSecretGift(const Value& secret_gift) {
    active_secretgift = packSecretGiftData(secret_gift);
    platform::ZRNotificationCenter::GetInstance().post(kReceivedNotification);
    // Cancelled before the early return, so the timer of a replaced or cleared gift cannot fire
    // later.
    collectable_timer.cancel();
    if (!active_secretgift)
        return;
    // With a completion time of 1000 and a server time of 940 the timer runs for 60. A gift
    // already due gets no timer.
    const double remaining = active_secretgift->completion_time - serverTime();
    if (remaining > 0)
        collectable_timer = make<ZRTimer>(remaining, guard([this] {
                                              // Cancelled before listeners run, so a timer that a
                                              // listener starts by setting a new gift is not the
                                              // one cancelled.
                                              collectable_timer.cancel();
                                              on_update();
                                          }));
}

void SecretGiftController::onReceivedActiveSecretGiftRTE(const Value& payload) {
    // An absent payload leaves the gift as it is, though listeners are still told; a present but
    // empty one clears it.
    if (payload.isPresent())
        setActiveSecretGift(payload);
    on_update();
}

void SecretGiftController::restore() {
    // The exchange empties the backup, so a gift is put back once at most, and nothing happens
    // without one.
    if (const std::optional<SecretGift> backup = std::exchange(backup_active_secretgift, std::nullopt))
        setActiveSecretGift(backup->toValue());
}

std::function<void()> SecretGiftController::onCollectGift(bool hold_toast) {
    if (!active_secretgift)
        return {};
    // Shared by the answer's callback and the returned function, since either the answer or the
    // popup's closing may come first.
    const Ref<HeldToasts> toasts = make<HeldToasts>(hold_toast);
    NetController::GetInstance().netRequest({
        .controller = "gift",
        .action = "collect_secret_gift",
        .params = {{"gift_id", active_secretgift->gift_id}},
        .callback = guard([this, toasts](const Value& data) { onFinishCollectGift(data, toasts); }),
        ._onError = guard([this](const NetError&) { restore(); }),
        ._noqueue = true,
    });
    // Must precede the clearing below, which would leave nothing to back up. With the gift cleared
    // at once, a second tap finds none and sends no second request.
    backup_active_secretgift = active_secretgift;
    setActiveSecretGift({});
    return [toasts] { toasts->release(); };
}

void SecretGiftController::onFinishCollectGift(const Value& data, const Ref<HeldToasts>& hold_toast) {
    // The server has answered, so there is nothing left to restore.
    backup_active_secretgift.reset();
    // An answer without a reward stops here, with neither on_update nor a toast.
    if (!data["reward"_k].isPresent())
        return;
    // The count falls back to 1 when the answer gives none.
    const double count = data["item_count"_k].isPresent() ? data["item_count"_k].number() : 1;
    const StaticData* item = StaticData::FetchByUID(data["reward"_k].text());
    if (!item)
        log::info("can not find the secret gift reward item");
    on_update();
    // The gift is gone either way; only a reward that names an item has a toast.
    if (item)
        hold_toast->show({[count, uid = item->uid(), name = item->getName(), image = item->getImage(),
                           background = item->text("background"_k)] {
            // The name is localized when the toast is shown, which may be well after the answer
            // arrived.
            Toasts::pushToastWithOptions({
                .unlocalized_title = "secretgift_toast_title",
                .content = {"secretgift_toast_reward", {{"count", count}, {"reward", localize(name)}}},
                .image_name = image,
                .background = background,
                .item_uid = uid,
            });
        }});
}

namespace SecretGiftUiController {

void CollectGift() {
    SecretGiftController& controller = SecretGiftController::GetInstance();
    // A copy, because the collect below clears the controller's gift.
    const std::optional<SecretGift> gift = controller.getActiveSecretGift();
    if (!gift || gift->completion_time - serverTime() > 0)
        return;
    const Ref<ViewModel> popup =
        PageView::LoadModal("chest_reward_popup", {{"rewards", Counts::toValue(gift->reward)}, {"is_blue", true}});
    const std::function<void()> release = controller.onCollectGift(true);
    // Calling an empty std::function throws, so a collect that found no gift must end here.
    if (!release)
        return;
    // Without a working popup no close would ever release the toast, so it is released right away.
    if (popup && popup->hasImpl())
        popup->onClose = release;
    else
        release();
}

} // namespace SecretGiftUiController

namespace SecretgiftCollectPopupVariant {

// Both header functions set the same element's image, and do nothing in a document that lacks it.
void drawSecretGiftHeader(rml::Document& document) {
    if (const Ref<rml::Element> header = document.GetElementById("header_icon_img"))
        header->SetAttribute("src", "gifts_secret_open.png");
}

void drawIlvaraGiftHeader(rml::Document& document) {
    if (const Ref<rml::Element> header = document.GetElementById("header_icon_img"))
        header->SetAttribute("src", "gifts_ilvara_open.png");
}

} // namespace SecretgiftCollectPopupVariant

} // namespace veldrane
