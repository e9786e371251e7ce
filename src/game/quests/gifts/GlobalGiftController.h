#pragma once

#include "base/Signal.h"
#include "base/Value.h"
#include "framework/core/controllers/BaseController.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

/// A free item that the server announces to every player, or to one province's, for a while. Times are delayed for
/// this player already.
struct GlobalGift {
    int globalgift_id = 0;
    int item_id = 0;
    int province_id = 0;
    double first_visible = 0;
    double starts = 0;
    double ends = 0;
    int status = 0;
    /// The art names as sent, which may be anything.
    Value animation, closed_image, opened_image;

    static GlobalGift FromValue(const Value& record);
};

/// The gift payload of the server: the gifts and the ids of those that this player has opened.
struct GlobalGiftPayload {
    std::vector<Value> gifts;
    std::vector<int> opened;
};

/// The global gifts on offer to this player: which one matters most, its state, and its redeem.
class GlobalGiftController final : public LegacyBaseController<GlobalGiftController> {
public:
    enum class Status { None, Invisible, Visible, Active, Expired };

    static constexpr std::string_view kUpdateNotification = "globalgift_update";
    static constexpr int kStatusActive = 1;
    /// Players' starts are spread over this many seconds.
    static constexpr int kStartMaxDelay = 300;
    /// The client's clock may lag the server's by this much.
    static constexpr double kVisibleAllowance = 2;

    void load(const GlobalGiftPayload& data);
    /// The resume sync's "globalgift", JSON text.
    void syncComplete(const Value& values);
    void processRTE(const Value& payload);

    /// The gift for the player's province first, in the server's order, else one for every province.
    std::optional<GlobalGift> getGift();
    Status getStatus();
    int getCollectableGiftCount();
    /// Returns what shows the held toasts.
    std::function<void()> collectGift(const GlobalGift& gift, bool hold_toast);
    static void displayGift(const GlobalGift& gift);
    void expirationNoticed(int gift_id);

    void addGift(const Value& record);
    void removeGift(int gift_id);
    void pruneGifts();
    void postUpdate() const;

    static std::string GetAnimation(const GlobalGift& gift);
    static std::string GetClosedImage(const GlobalGift& gift);
    static std::string GetOpenedImage(const GlobalGift& gift);
    /// floor(user id / 2) mod 300.
    static int StartDelay(std::int64_t userId);

private:
    void init() override;
    void onRedeemed(const GlobalGift& gift, const Value& data, const Ref<class HeldToasts>& toasts);
    int playerProvince() const;

    std::map<int, std::map<int, GlobalGift>> giftCollection;
    std::vector<int> giftOrder;
    Connections _observers;
};

namespace GlobalGiftUiController {

/// Opens the chest popup for the gift and redeems it; its toasts show once the popup has closed.
void CollectGift();

} // namespace GlobalGiftUiController

} // namespace veldrane
