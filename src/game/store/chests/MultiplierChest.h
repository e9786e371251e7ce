#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "framework/core/controllers/BaseController.h"
#include "framework/data/SyncedData.h"
#include "framework/net/NetRequest.h"

namespace veldrane {

namespace rml {
class Document;
}
class GameEventSolo;

/// The chest of a multiplier-chest event: it scores from its start to its end, and its tiers can be bought and
/// claimed until it expires, in the provinces that it lists.
class MultiplierChest final : public SyncedRecord<MultiplierChest> {
public:
    static constexpr std::string_view kIconId = "MultiplierChest";
    static constexpr std::string_view kIconDocument = "multiplier_chest_icon.rml";

    int id() const { return Value(key()).integer(); }
    int event_id() const { return integer("event_id"_k); }
    /// The solo event, matched or not.
    Ref<GameEventSolo> getEvent() const;
    Value getChests() const { return field("chests"_k); }
    bool isScorable() const;
    bool isPurchasable() const;
    double getStartTS() const { return number("start_ts"_k); }
    double getEndTS() const { return number("end_ts"_k); }
    double getExpireTS() const { return number("expire_ts"_k); }
    double getMultiplierScaler() const { return number("multiplier_scaler"_k); }
    bool isOfferedIn(int provinceId) const;
};

/// The requests of the multiplier chest pages.
class MultiplierChestController final : public LegacyBaseController<MultiplierChestController> {
public:
    using Callback = std::function<void(const Value& answer)>;
    using ErrorCallback = std::function<void(const NetError&)>;

    static void ClaimChest(int chestId, int tier, Callback callback = {}, ErrorCallback onError = {});
    static void SyncChest(int eventId, Callback callback = {}, ErrorCallback onError = {});
};

/// The HUD icon of the multiplier chest: the event while it runs, then the chest until it expires.
namespace MultiplierChestHelper {

std::vector<Ref<MultiplierChest>> GetVisibleChests();
Ref<MultiplierChest> GetCurrentVisibleChest();
Ref<GameEventSolo> GetCurrentEvent();
Ref<rml::Document> GetCurrentVisibleEventIcon();
void ShowIcons();
/// From now on a change to the chests shows, keeps or hides the icon while the HUD allows event icons.
void Follow();
void HideIcons();
/// Whether the chest's scoring window, its event's time, runs now; its end is not part of it.
bool IsScoring(const MultiplierChest& chest);
/// The tier to claim next, or nothing.
std::optional<int> GetChestNextTier(const MultiplierChest& chest);

} // namespace MultiplierChestHelper

} // namespace veldrane
