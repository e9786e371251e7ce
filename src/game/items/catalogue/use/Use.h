#pragma once

#include "framework/engine/audio/SoundEntry.h"
#include "framework/net/NetRequest.h"
#include "framework/ui/widgets/text/DisplayText.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/UseData.h"

namespace veldrane {

/// One use of an item on its way to the server. It is copied into the callbacks of the popups at which it waits.
class Use {
public:
    using Step = void (*)(const Use&);

    /// Nothing, after `_onError`, when the catalogue lacks the item.
    static std::optional<Use> Begin(int itemId, bool buy, UseData data);

    const FavorItem& item() const { return *_item; }
    Value param(Key name) const { return data.context[name]; }
    /// Those entries of the context, as a request's parameters.
    Value params(std::initializer_list<std::string_view> names) const;
    double count() const { return data.use_count.value_or(1); }
    /// The count chosen on a slider, while there are sliders.
    std::optional<double> sliderCount() const;
    /// How many there are to use: one when buying.
    double available() const { return buy ? 1 : item().getCount(); }
    bool isPaidInLoyalty() const { return data.favor_type == FavorItem::kTypeLoyalty; }

    void release() const { data.releaseButton(); }
    void fail() const { data._onError(); }
    void releaseAndFail() const;
    /// Shows the item's toast, if it has one, and tells the caller.
    void succeed(const Value& response) const;
    /// Reports the total in a popup of its own, which takes the toast's place for a caller that listens.
    void succeedWithTotal(const Value& response, const std::string& name, double total) const;
    void toast(std::string_view titleKey, DisplayText text, SoundEntry sound = {}) const;

    /// Runs the step later, for a popup's button or a retry.
    std::function<void()> later(Step step) const;

    /// Carries the item's id and `buy`, goes past the queue, and reports to the caller either way.
    NetRequest request(std::string controller, std::string action, Value params = {}) const;

    bool buy = false;
    UseData data;
    /// Set when a success shows a toast.
    std::optional<DisplayText> toastText;

private:
    Use() = default;

    const FavorItem* _item = nullptr;
};

/// The steps that the uses of several types share.
namespace UseSteps {

void send(NetRequest request);
NetRequest queued(NetRequest request);
NetRequest withoutBuy(NetRequest request);
/// Plays the sound before the success is reported.
NetRequest withSound(NetRequest request, SoundEntry sound);
/// The caller hears of a refusal only by the release of its button.
NetRequest unreported(NetRequest request, const Use& use);

void showError(DisplayText title, DisplayText description);
void showNotice(DisplayText description);
void showMessage(DisplayText title, DisplayText description, std::function<void()> onButton = {});
/// Shows the notice, and releases the button.
void stopWithNotice(const Use& use, std::string_view description);
/// Leaves the rest to that page, and releases the button.
void handOver(const Use& use, std::string_view page, const Value& params = {});
/// Asks whether a new boost is to take the place of a running one, and then dispatches. The names are text keys.
void confirmReplacement(const Use& use, const std::string& currentName, const std::string& newName);

/// Checks the price or the count, and hands the item to the helper of its type.
void dispatch(const Use& use);
/// Whether `dispatch` has a helper for the item's type.
bool hasHelper(const FavorItem& item);

/// The largest of the city's values of these bonuses.
double CalculateNamedBonus(std::span<const std::string_view> bonusUids);
/// How many resource items to offer at once: at least one.
double resourceCount(const Use& use);
void RequestUseRssItem(const Use& use, double count);

/// `useCount` gets the count, or 1 if the player prefers that.
void UseMultipleConfirmModalIfNeeded(const Use& use, double count, std::function<void(double)> useCount);
/// Confirms the slider's count and sends it as `amount`. The total is then reported under that name.
void sendSliderAmount(const Use& use, NetRequest request, std::string_view totalNameKey);
/// Confirms `use_count` and sends it under that key. A total is named after the currency that the item grants.
void sendCurrencyCount(const Use& use, NetRequest request, std::string countKey);

/// Shows what using the item consumes, and releases the button. An item that consumes nothing is used at once.
void RequestUseCostLocked(const Use& use, std::function<void()> proceed);
/// `apply` gets whether the truce has to be forced.
void ValidateAndApplyTruce(const Use& use, std::function<void(bool force)> apply);
/// True after telling the player why VIP points cannot be used now.
bool blockUseVipPoints(const Use& use);

/// While that feature is on, adds the `hero_id` of the item's hero. False when the use has stopped for lack of one.
bool addChosenHero(NetRequest& request, Key feature, const Use& use, double count, std::function<void()> retry);

} // namespace UseSteps
} // namespace veldrane
