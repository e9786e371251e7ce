/*
 * Holds the gifts that the server announces, grouped by province, and tells which one to offer and
 * in what state. The resume sync and the ready event both end in `load`, which rebuilds the
 * collection and its order and posts the update notification. Readers prune ended and inactive
 * gifts before they look, so a plain query can change the collection. Redeeming goes through the
 * net controller; its answer removes the gift, posts the update and hands the toasts to an object
 * shared with the popup's close handler.
 */
#include "game/quests/gifts/GlobalGiftController.h"

#include "base/Json.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/net/RTE.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/app/flow/ResumeController.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/quests/gifts/HeldToasts.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>

namespace veldrane {
namespace {

// Accepts a name only if it is text and, once trimmed, ends with the extension: " box.png " gives
// "box.png", while "box.jpg" gives the fallback.
std::string artName(const Value& value, std::string_view extension, std::string_view fallback) {
    if (!value.isText())
        return std::string(fallback);
    const std::string name(strings::trim(value.view()));
    return name.ends_with(extension) ? name : std::string(fallback);
}

GlobalGiftPayload payloadOf(const Value& data) {
    GlobalGiftPayload payload;
    if (!data.isTable())
        return payload;
    for (const Value& gift : data["gifts"_k].items())
        payload.gifts.push_back(gift);
    for (const Value& id : data["opened"_k].items())
        payload.opened.push_back(id.integer());
    return payload;
}

} // namespace

GlobalGift GlobalGift::FromValue(const Value& record) {
    return {.globalgift_id = record["globalgift_id"_k].integer(),
            .item_id = record["item_id"_k].integer(),
            .province_id = record["province_id"_k].integer(),
            .first_visible = record["first_visible"_k].number(),
            .starts = record["starts"_k].number(),
            .ends = record["ends"_k].number(),
            .status = record["status"_k].integer(),
            .animation = record["animation"_k],
            .closed_image = record["closed_image"_k],
            .opened_image = record["opened_image"_k]};
}

void GlobalGiftController::init() {
    _observers += RTE::addObserver("EVENT_GLOBAL_GIFT_READY",
                                   [](const std::string&, const Value& payload) { getInstance().processRTE(payload); });
    _observers += platform::ZRNotificationCenter::GetInstance().addObserver(
        ResumeController::kSyncCompleteNotif,
        [](const platform::Notification& note) { getInstance().syncComplete(note.userInfo); });
}

// Depends on the user id alone, so a player gets the same delay at each load: id 1001 gives 500
// mod 300, which is 200 seconds.
int GlobalGiftController::StartDelay(std::int64_t userId) {
    return static_cast<int>((userId >> 1) % kStartMaxDelay);
}

// Replaces the whole offer: a gift absent from the payload is gone afterwards.
void GlobalGiftController::load(const GlobalGiftPayload& data) {
    giftCollection.clear();
    giftOrder.clear();
    for (const Value& gift : data.gifts) {
        const int id = gift["globalgift_id"_k].integer();
        // Any value but false excludes the gift. As the collection was just emptied, the removal
        // matters only when the same id came earlier in this list.
        if (gift["exclude"_k].isPresent() && gift["exclude"_k] != Value(false)) {
            removeGift(id);
            continue;
        }
        addGift(gift);
        // `getGift` walks this list, so a gift that is in the collection but not here would be
        // counted yet not offered. Ids of gifts removed later may stay, since the lookup skips
        // them.
        giftOrder.push_back(id);
    }
    for (const int id : data.opened)
        removeGift(id);
    // `addGift` prunes before it inserts, so when no opened ids follow, the last gift has not been
    // checked yet.
    pruneGifts();
    postUpdate();
}

// The gifts arrive as JSON text inside the sync values. Text that can't be decoded becomes an
// empty payload and clears the offer, whereas `processRTE` ignores a payload that is not a table
// and keeps the offer.
void GlobalGiftController::syncComplete(const Value& values) {
    Toasts::clearToastTable();
    const std::optional<Value> decoded = json::decode(values["globalgift"_k].text());
    load(payloadOf(decoded ? *decoded : Value()));
}

void GlobalGiftController::processRTE(const Value& payload) {
    if (payload.isTable())
        load(payloadOf(payload));
}

void GlobalGiftController::addGift(const Value& record) {
    GlobalGift gift = GlobalGift::FromValue(record);
    const int delay = StartDelay(NetSession::GetCurrent().getUserId());
    // Only the two opening times move; the end stays as sent, so a delay of 200 seconds leaves
    // this player 200 seconds less.
    gift.first_visible += delay;
    gift.starts += delay;
    pruneGifts();
    // A gift id lives under one province: when it comes again with another, the old entry has to
    // go, or it would be offered and counted twice.
    for (auto& [province, gifts] : giftCollection) {
        if (province != gift.province_id)
            gifts.erase(gift.globalgift_id);
    }
    giftCollection[gift.province_id][gift.globalgift_id] = gift;
}

void GlobalGiftController::removeGift(int gift_id) {
    pruneGifts();
    for (auto& [province, gifts] : giftCollection)
        gifts.erase(gift_id);
}

// A gift is kept through the very second of its end. Emptied provinces stay in the map, so a found
// province may hold no gifts.
void GlobalGiftController::pruneGifts() {
    const double now = serverTime();
    for (auto& [province, gifts] : giftCollection)
        std::erase_if(gifts, [now](const auto& entry) {
            return now > entry.second.ends || entry.second.status != kStatusActive;
        });
}

void GlobalGiftController::postUpdate() const {
    platform::ZRNotificationCenter::GetInstance().post(kUpdateNotification);
}

// Without an empire this is 0, the key under which the gifts for every province are kept.
int GlobalGiftController::playerProvince() const {
    const Ref<Empire> empire = Empire::current();
    return empire ? Empire::getCapitalCityProvinceId(*empire) : 0;
}

std::optional<GlobalGift> GlobalGiftController::getGift() {
    const int province = playerProvince();
    pruneGifts();
    for (const int wanted : {province, 0}) {
        const auto gifts = giftCollection.find(wanted);
        if (gifts == giftCollection.end())
            continue;
        // The inner map is sorted by id, so the server's order has to come from `giftOrder`. With
        // order 7, 3 and both on offer in the province, gift 7 is returned.
        for (const int id : giftOrder) {
            if (const auto found = gifts->second.find(id); found != gifts->second.end())
                return found->second;
        }
    }
    return std::nullopt;
}

// Judges only the gift that `getGift` puts first; another gift may be collectable while this one
// is still invisible. During a city's special event the status is None whatever is on offer.
GlobalGiftController::Status GlobalGiftController::getStatus() {
    const Ref<City> city = City::current();
    if (city && city->inSpecialEvent())
        return Status::None;
    const std::optional<GlobalGift> gift = getGift();
    if (!gift || gift->status != kStatusActive)
        return Status::None;
    const double now = serverTime();
    if (now > gift->ends)
        return Status::Expired;
    if (now > gift->starts)
        return Status::Active;
    // The allowance shows the gift slightly early: with first_visible at 100, it is visible from
    // 98 on. Active still waits until the clock has passed the start.
    if (now + kVisibleAllowance >= gift->first_visible)
        return Status::Visible;
    return Status::Invisible;
}

int GlobalGiftController::getCollectableGiftCount() {
    const int province = playerProvince();
    pruneGifts();
    const double now = serverTime();
    int count = 0;
    // A player without a province looks at key 0 once; listing it twice would double the count.
    for (const int wanted : province == 0 ? std::vector<int>{0} : std::vector<int>{province, 0}) {
        const auto gifts = giftCollection.find(wanted);
        if (gifts == giftCollection.end())
            continue;
        for (const auto& [id, gift] : gifts->second)
            count += gift.status == kStatusActive && gift.ends > now && gift.starts < now;
    }
    return count;
}

// The answer's callback and the returned function share one `HeldToasts`, so either may come
// first. The caller has to run the returned function when it asks to hold, or the toasts never
// show.
std::function<void()> GlobalGiftController::collectGift(const GlobalGift& gift, bool hold_toast) {
    const Ref<HeldToasts> toasts = make<HeldToasts>(hold_toast);
    NetController::GetInstance().netRequest(
        {.controller = "globalgift",
         .action = "redeem",
         .params = {{"globalgift_id", gift.globalgift_id}},
         .callback = guard([this, gift, toasts](const Value& data) { onRedeemed(gift, data, toasts); }),
         ._noqueue = true});
    return [toasts] { toasts->release(); };
}

// An answer without data leaves the gift on offer and shows nothing.
void GlobalGiftController::onRedeemed(const GlobalGift& gift, const Value& data, const Ref<HeldToasts>& toasts) {
    if (!data.isPresent())
        return;
    std::vector<std::function<void()>> prepared;
    if (data["reward"_k].isPresent()) {
        // A reward that names no item still took the gift: it goes from the offer, without a toast.
        if (const FavorItem* item = FavorItem::GetByUID(data["reward"_k].text())) {
            // The texts are copied out of the item because the toast may run much later, when the
            // popup closes.
            const std::string uid = item->uid();
            const std::string image = item->getImage();
            const std::string name = item->getName();
            const std::string background = item->text("background"_k);
            prepared.push_back([uid, image, name, background] {
                const Ref<City> city = City::current();
                // The bonus is read when the toast is shown, and at least one toast appears: a
                // bonus of 3 pushes three, the first with the gift's own text and the other two
                // with the banner's.
                const int copies =
                    std::max(1, static_cast<int>(city ? city->getCityBonus("banners_ilvara_gift_multiplier") : 0));
                for (int copy = 0; copy < copies; ++copy)
                    Toasts::pushToastWithOptions({
                        .unlocalized_title = "globalgift_toast_title",
                        .content = {copy == 0 ? "ilvaragift_reward" : "banner_stand_ilvaragift_reward",
                                    {{"reward", localize(name)}}},
                        .image_name = image,
                        .background = background,
                        .item_uid = uid,
                    });
            });
        }
    }
    removeGift(gift.globalgift_id);
    postUpdate();
    toasts->show(std::move(prepared));
}

void GlobalGiftController::displayGift(const GlobalGift& gift) {
    NetController::GetInstance().netRequest({.controller = "globalgift",
                                             .action = "displayed",
                                             .params = {{"globalgift_id", gift.globalgift_id}},
                                             ._noqueue = true});
}

void GlobalGiftController::expirationNoticed(int gift_id) {
    NetController::GetInstance().netRequest({.controller = "globalgift",
                                             .action = "expiration_noticed",
                                             .params = {{"globalgift_id", gift_id}},
                                             .callback = guard([this](const Value& data) {
                                                 // Pruning happens on an answer of any kind, but
                                                 // listeners hear of it only when the answer carries
                                                 // data.
                                                 pruneGifts();
                                                 if (data.isPresent())
                                                     postUpdate();
                                             })});
}

std::string GlobalGiftController::GetAnimation(const GlobalGift& gift) {
    return artName(gift.animation, ".xml", "global_gift_bounce.xml");
}

std::string GlobalGiftController::GetClosedImage(const GlobalGift& gift) {
    return artName(gift.closed_image, ".png", "gifts_ilvara_closed.png");
}

std::string GlobalGiftController::GetOpenedImage(const GlobalGift& gift) {
    return artName(gift.opened_image, ".png", "gifts_ilvara_open.png");
}

namespace GlobalGiftUiController {

// Does nothing unless a gift is on offer and its item is known, so no popup opens for a gift that
// can't be shown.
void CollectGift() {
    GlobalGiftController& controller = GlobalGiftController::getInstance();
    const std::optional<GlobalGift> gift = controller.getGift();
    const FavorItem* item = gift ? FavorItem::Get(gift->item_id) : nullptr;
    if (!item)
        return;
    const Ref<ViewModel> popup = PageView::LoadModal(
        "chest_reward_popup",
        {{"rewards", {{item->uid(), 1}}}, {"driven_key", "start_daily_gold"}, {"sub_title", "global_gift_subtitle"}});
    const std::function<void()> release = controller.collectGift(*gift, true);
    // The toasts are held from the request on. If no popup stands, no closing would ever release
    // them, so they are released at once.
    if (popup && popup->hasImpl())
        popup->onClose = release;
    else
        release();
}

} // namespace GlobalGiftUiController

} // namespace veldrane
