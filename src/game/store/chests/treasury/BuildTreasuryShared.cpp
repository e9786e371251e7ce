/*
 * Runs the treasury page, where the player puts in favor or speed-ups, and later withdraws or
 * cancels the deposit. The setters fill one shared State, RefreshUI draws the page from it, and
 * the click handlers change the amount or send requests whose answers close or redraw the page.
 * Favor deposits go straight to the server, while speed-up deposits first pass through a selection
 * page that calls back into requestDeposit. Set the document and the deposit before RefreshUI,
 * which does nothing without them.
 */
#include "game/store/chests/treasury/BuildTreasuryShared.h"

#include "base/Numbers.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "framework/ui/widgets/keyboard/PresetKeyboard.h"
#include "game/app/utils/BonusText.h"
#include "game/city/City.h"
#include "game/city/production/CityInvestment.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/store/chests/CertificateDeposit.h"
#include "game/store/chests/treasury/TreasuryVariant.h"
#include "platform/rml/Document.h"

#include <cmath>

namespace veldrane::BuildTreasuryShared {

namespace {

// One set of values shared by every function here, so the page can serve only one document and one
// deposit at a time.
struct State {
    Ref<rml::Document> document;
    // Not owned. Most functions here check it for null before use, but refreshFavor,
    // refreshSpeedup and handOverToSpeedups rely on their callers for that.
    const CertificateDeposit* deposit = nullptr;
    double amount = 0;
    bool inProgress = false;
    std::optional<int> depositId;
    // In seconds; shown as the time a speed-up deposit must supply and handed to the selection
    // page as required_time.
    double requiredDeposit = 0;
    // Sent with withdraw and cancel requests only. The checks for an active investment are given
    // their location by the caller.
    int location = CertificateDeposit::kTreasury;
    bool disabled = false;
    bool forced = false;
};

State& state() {
    return Runtime::get<State>();
}

// The reference can outlast the page, so a document that is held may already be unloaded.
bool isOpen() {
    const Ref<rml::Document>& document = state().document;
    return document && !document->IsUnloaded();
}

// Null once the page is closed or when the id is unknown. The setters below rely on this: a late
// network answer that calls them after closing simply has no effect.
Ref<rml::Element> element(std::string_view id) {
    return isOpen() ? state().document->GetElementById(id) : nullptr;
}

void setText(std::string_view id, std::string_view text) {
    if (const Ref<rml::Element> found = element(id))
        found->SetInnerText(text);
}

void setLocalized(std::string_view id, std::string_view key, const Value& values = {}) {
    if (const Ref<rml::Element> found = element(id))
        found->SetLocalizedText(key, values);
}

void setHidden(std::string_view id, bool hidden) {
    if (const Ref<rml::Element> found = element(id))
        found->SetClass("hide", hidden);
}

// Counts as 0 while there is no user, which makes MaxDeposit 0 as well.
double balance() {
    const Ref<User> user = User::current();
    return user ? static_cast<double>(user->favor()) : 0;
}

bool isFavor() {
    return state().deposit && state().deposit->type() == CertificateDeposit::kFavorType;
}

/// The maximum first, then the minimum, which wins where the two cross.
double bounded(double amount) {
    // With a minimum of 100 and a balance of 40, MaxDeposit is 40; an amount of 150 is first cut
    // to 40 and then raised to 100. The result can therefore exceed what the player owns.
    return std::max(std::min(amount, MaxDeposit()), MinDeposit());
}

std::string bonusValue(double rate) {
    const NamedBonus* bonus = NamedBonus::GetByUID("interest_rate");
    return localizeBonusByUnit(rate, bonus ? bonus->unit() : "percent");
}

std::string grouped(double amount) {
    return comma_format(amount);
}

void showAmount() {
    setText("deposit_amount", grouped(state().amount));
    if (isFavor())
        setText("gold_after_vest", grouped(state().deposit->CalculateVestedTotal(City::current(), state().amount)));
}

// Changes the slider only. The stored amount follows when SliderChanged reads the slider back.
void setSlider(double value) {
    if (const Ref<rml::Element> slider = element("slider"))
        slider->SetAttribute("value", numberToText(value));
}

/// The deposit's running investment, if the document shows one.
Ref<Investment> shownInvestment() {
    return state().depositId ? CityInvestmentHelper::GetActiveInvestmentOnDepositId(
                                   City::current(), CertificateDeposit::kTreasury, *state().depositId)
                             : nullptr;
}

// Needs a deposit and an open document, both checked by RefreshUI. Leaves its verdict in
// shown.disabled, which RefreshUI then applies to the button.
void refreshFavor() {
    State& shown = state();
    const CertificateDeposit& deposit = *shown.deposit;
    const Ref<City> city = City::current();
    setHidden("treasury_cells", false);
    TreasuryVariant::ShowAmountFrame(shown.document, "amount_frame");
    setLocalized("get_btn_text", "buildtreasuryupgrade_getgold_btn");
    setText("term_length", TimeFormatter::FormatTimerShort(deposit.GetVestingTime()));
    const double minimum = MinDeposit();
    double maximum = MaxDeposit();
    setLocalized("minimum_deposit", "favor_header", {{"amount", grouped(minimum)}});
    setText("interest_rate", bonusValue(deposit.GetBaseInterestRate(city)));
    setText("interest_rate_bonus", "+ " + bonusValue(deposit.GetBonusInterestRate(city)));

    // Starts from an estimate for the chosen amount. A running investment that lists vested items
    // replaces it with its own cur_favor, or with 0 if that entry is absent; an empty list keeps
    // the estimate.
    double vested = deposit.CalculateVestedTotal(city, shown.amount);
    if (const Ref<Investment> running = shown.inProgress ? shownInvestment() : nullptr;
        running && !running->vested_items().empty())
        vested = running->vested_items().contains("cur_favor") ? running->vested_items().at("cur_favor") : 0;
    setText("gold_after_vest", grouped(vested));

    shown.disabled = TreasuryVariant::CheckDepositStatus(
        balance(), minimum, HasActiveInvestmentOnDepositId(CertificateDeposit::kTreasury), shown.disabled);
    // Both ends then meet at the minimum, which leaves the slider no room. With a minimum of 100
    // and a balance of 40, the range becomes 100 to 100 instead of running backwards.
    if (maximum < minimum || shown.disabled)
        maximum = minimum;
    if (const Ref<rml::Element> slider = element("slider")) {
        slider->SetAttribute("min", numberToText(minimum));
        slider->SetAttribute("max", numberToText(maximum));
        slider->SetAttribute("value", numberToText(shown.amount));
        setText("deposit_amount", grouped(shown.amount));
    }
    setLocalized("treasury_page_sub_title", "buildtreasuryupgrade_title");
}

// Lists the speed-ups among the returned items as localized names joined by commas. Counts are not
// shown, and unknown uids or other item types are passed over.
std::string awardNames(const CertificateDeposit& deposit) {
    std::string names;
    for (const auto& [uid, count] : deposit.return_items()) {
        const FavorItem* item = FavorItem::GetByUID(uid);
        if (!item || item->type() != FavorItem::kTypeSpeedUp)
            continue;
        names += (names.empty() ? "" : ", ") + localize(item->getName());
    }
    return names;
}

// Has the same precondition as refreshFavor. There is no amount to choose here, so the amount
// frame is hidden and only a running investment disables the button.
void refreshSpeedup() {
    State& shown = state();
    const CertificateDeposit& deposit = *shown.deposit;
    setHidden("speedup_treasury_cells", false);
    setHidden("amount_frame", true);
    setLocalized("get_btn_text", "buildtreasuryupgrade_getspeedups_btn");
    setText("time_collect", TimeFormatter::FormatTimerShort(deposit.GetVestingTimeForCity(City::current())));
    setText("treasury_awards", awardNames(deposit));
    setText("treasury_deposit", TimeFormatter::LocalizeTimeFormat(shown.requiredDeposit));
    if (HasActiveInvestmentOnDepositId(CertificateDeposit::kSpeedupTreasury))
        shown.disabled = true;
    setLocalized("treasury_page_sub_title", "certificate_speedup_deposit_default_1_name");
}

// The two directions are not mirror images. Ending the busy state hides the spinner but leaves
// disabled_btn in place; for the deposit button RefreshUI sets that class anew, and cancelClicked
// removes it by hand.
void setBusy(std::string_view id, bool busy) {
    const Ref<rml::Element> button = element(id);
    if (!button)
        return;
    if (busy) {
        showLoadingSpinner(button);
        button->AddClass("disabled_btn");
    } else {
        hideLoadingSpinner(button);
    }
}

// The class doubles as a lock: setBusy sets it when a request starts, so a second click is caught
// here. A button that is not found counts as enabled.
bool isDisabled(std::string_view id) {
    const Ref<rml::Element> button = element(id);
    return button && button->IsClassSet("disabled_btn");
}

/// Why a deposit cannot be made, told to the player; false when it can.
bool refuseWhenBlocked(int location, bool checkBalance) {
    // Tested first, so a player who is blocked for both reasons sees a single message, the one
    // about the running deposit.
    if (HasActiveInvestmentOnDepositId(location)) {
        LoadErrorActiveDepositMessage();
        return true;
    }
    if (checkBalance && HasEnoughCurrentFavor()) {
        LoadErrorNotEnoughCurrency();
        return true;
    }
    return false;
}

Handler depositFailed() {
    return [] {
        // The spinner has to go first; RefreshUI then works out afresh whether the button stays
        // disabled. Both do nothing if the page was closed meanwhile.
        setBusy("deposit_button", false);
        RefreshUI();
    };
}

Handler depositMade() {
    return [] {
        // The deposit closes its own page, not whatever is on top: the speed-up selection closes as it sends the
        // deposit and may still be on the stack when a quick answer comes back within the same frame.
        if (isOpen())
            state().document->Close();
    };
}

// Adds up value times count over the speed-ups returned. Two items worth 3600 and three worth 300
// give 7200 + 900 = 8100.
double totalAwardTime(const CertificateDeposit& deposit) {
    double total = 0;
    for (const auto& [uid, count] : deposit.return_items()) {
        const FavorItem* item = FavorItem::GetByUID(uid);
        if (item && item->type() == FavorItem::kTypeSpeedUp)
            total += item->value() * count;
    }
    return total;
}

// Prepares the data for the selection page, which receives the request as a function and decides
// when to call it. Nothing is sent to the server from here.
void handOverToSpeedups() {
    State& shown = state();
    Value data = shown.document->GetData();
    // Existing page data is kept and extended; a new map is made only when there is none to
    // extend.
    if (!data.isTable())
        data = Value::map();
    data.set("total_award_time"_k, totalAwardTime(*shown.deposit));
    data.set("required_time"_k, shown.requiredDeposit);
    // The failure handler also serves as onClose, so leaving the selection gives the deposit
    // button back.
    data.set("onClose"_k, Value::function(depositFailed()));
    data.set("request"_k, Value::function([](Arguments arguments) {
                 // The first argument holds the chosen items and the second the favor cost. Both
                 // handlers look up the shared state when they run, so they act on the document
                 // held at that time.
                 requestDeposit(arguments[0], arguments[1].number(), depositMade(), depositFailed());
             }));
    shown.document->SetData(data);
    TreasuryVariant::ShowSpeedupTreasury(data);
}

} // namespace

// Resets only the disabled flag. The deposit, amount, deposit id and location keep their earlier
// values until their own setters are called.
void InitDocument(const Ref<rml::Document>& document) {
    state().document = document;
    state().disabled = false;
}

// Only the pointer is kept, so the record must live as long as it is in use here. With null,
// RefreshUI and the deposit, withdraw and cancel handlers return early and both limits become 0.
void SetCertificateDeposit(const CertificateDeposit* deposit) {
    state().deposit = deposit;
}

const CertificateDeposit* GetCertificateDeposit() {
    return state().deposit;
}

void SetDepositID(std::optional<int> depositId) {
    state().depositId = depositId;
}

std::optional<int> GetDepositID() {
    return state().depositId;
}

void SetDepositInProgress(bool inProgress) {
    state().inProgress = inProgress;
}

// Stored as given, without applying the limits. SliderChanged and the keyboard handler are the
// places that bound the amount.
void SetAmountToDeposit(double amount) {
    state().amount = amount;
}

void SetAmountRequiredDeposit(double seconds) {
    state().requiredDeposit = seconds;
}

void SetLocation(int location) {
    state().location = location;
}

void ForceDepositOn(bool force) {
    state().forced = force;
}

double MinDeposit() {
    return state().deposit ? state().deposit->getMinDeposit(City::current()) : 0;
}

// The smaller of the deposit's own limit and the balance: a limit of 1000 with a balance of 250
// gives 250. It can fall below MinDeposit, which callers have to allow for.
double MaxDeposit() {
    return state().deposit ? std::min(state().deposit->getMaxDeposit(City::current()), balance()) : 0;
}

void RefreshUI(bool skipReset) {
    State& shown = state();
    if (!isOpen() || !shown.deposit)
        return;
    // Cleared before each redraw, because the refresh functions build on the current value and an
    // old refusal would otherwise persist.
    shown.disabled = false;
    TreasuryVariant::resetValues(skipReset);
    TreasuryVariant::InitUI(shown.document, shown.deposit, shown.inProgress, shown.depositId);
    if (isFavor())
        refreshFavor();
    else if (shown.deposit->type() == CertificateDeposit::kSpeedupType)
        refreshSpeedup();
    // Has to come last, as refreshFavor and refreshSpeedup decide the flag. It also clears the
    // class that setBusy left on the button.
    if (const Ref<rml::Element> button = element("deposit_button"))
        button->SetClass("disabled_btn", shown.disabled);
}

void SliderChanged() {
    const Ref<rml::Element> slider = element("slider");
    if (!slider || !state().deposit)
        return;
    // The slider's value arrives as text and is bounded again here, so the stored amount keeps to
    // the limits even if the slider's range is out of date.
    state().amount = bounded(Value(slider->GetValue()).number());
    showAmount();
}

void MinusClicked() {
    refuseWhenBlocked(CertificateDeposit::kTreasury, true);
    // The new value takes the way a drag would: written to the slider, then read back and bounded
    // by SliderChanged. At a minimum of 100, a step down to 99 ends at 100 again.
    setSlider(state().amount - 1);
    SliderChanged();
}

void PlusClicked() {
    if (CityInvestmentHelper::HasActiveInvestment(City::current(), CertificateDeposit::kTreasury))
        LoadErrorActiveDepositMessage();
    else if (HasEnoughCurrentFavor())
        LoadErrorNotEnoughCurrency();
    setSlider(state().amount + 1);
    SliderChanged();
}

void InputChanged() {
    if (refuseWhenBlocked(CertificateDeposit::kTreasury, true))
        return;
    PresetKeyboard::initNumericKeyboard(
        numberToText(state().amount),
        [](const std::string& text) {
            // Typed text gets the same bounds as the slider. The slider is set from the bounded
            // amount, so the slider, the text and the stored value agree before the keyboard
            // closes.
            state().amount = bounded(Value(text).number());
            setSlider(state().amount);
            showAmount();
            PresetKeyboard::hideKeyboard();
        },
        MaxDeposit());
}

void UnbindKeyboard() {
    PresetKeyboard::deinitKeyboard();
}

void GetGoldClicked() {
    TreasuryVariant::OpenGoldStoreFromNewDeposit();
}

// A click on a disabled button is still handled, in order to tell the player why no deposit can be
// made.
void DepositClicked() {
    State& shown = state();
    if (!shown.deposit)
        return;
    if (isDisabled("deposit_button")) {
        if (isFavor())
            refuseWhenBlocked(CertificateDeposit::kTreasury, true);
        else
            refuseWhenBlocked(CertificateDeposit::kSpeedupTreasury, false);
        return;
    }
    // Set before anything is sent, so that another click during the request ends in the disabled
    // branch above.
    setBusy("deposit_button", true);
    // A favor deposit is paid by its own item entry, so no extra favor cost is passed.
    if (isFavor())
        requestDeposit({{"cur_favor", shown.amount}}, 0, depositMade(), depositFailed());
    else
        handOverToSpeedups();
}

// Either handler may be empty. If the page is closed or no deposit is set, nothing is sent and
// neither handler runs.
void requestDeposit(const Value& depositItems, double favorCost, Handler onSuccess, Handler onError) {
    State& shown = state();
    if (!isOpen() || !shown.deposit)
        return;
    netRequest(
        *shown.document,
        {.controller = "city",
         .action = "new_city_investment",
         .params = {{"cd_id", shown.deposit->id()}, {"deposit_items", depositItems}, {"client_favor_cost", favorCost}},
         .callback =
             [onSuccess](const Value&) {
                 if (onSuccess)
                     onSuccess();
             },
         ._onError =
             [onError](const NetError&) {
                 if (onError)
                     onError();
             },
         ._noqueue = true});
}

void WithdrawClicked() {
    State& shown = state();
    if (!shown.deposit || isDisabled("withdraw_button"))
        return;
    setBusy("withdraw_button", true);
    // Captured by value, because the shared state may point to a different deposit by the time the
    // answer arrives.
    const CertificateDeposit* deposit = shown.deposit;
    const auto finished = [] {
        setBusy("withdraw_button", false);
        RefreshUI();
    };
    netRequest(*shown.document, {.controller = "city",
                                 .action = "withdraw_city_investment",
                                 .params = {{"location", shown.location}, {"cd_id", deposit->id()}},
                                 .callback =
                                     [deposit, finished](const Value&) {
                                         // One toast for each kind of speed-up returned, whatever
                                         // its count. Uids without a FavorItem are passed over.
                                         for (const auto& [uid, count] : deposit->return_items()) {
                                             const FavorItem* item = FavorItem::GetByUID(uid);
                                             if (item && item->category() == "SpeedUp")
                                                 Toasts::pushToast("toasts_investment_withdrawn_title",
                                                                   localize(item->description()), item->getImage(), {},
                                                                   {}, item->uid());
                                         }
                                         finished();
                                     },
                                 ._onError = [finished](const NetError&) { finished(); },
                                 ._noqueue = true});
}

// Asks for confirmation first; the request is sent only from the popup's ok handler.
void cancelClicked() {
    if (!state().deposit || isDisabled("cancel_button"))
        return;
    CommonPopups::Confirm({.title = "build_treasury_confirm_withdraw_title",
                           .content = "build_treasury_confirm_withdraw_desc",
                           .ok_func = [] {
                               State& shown = state();
                               // Checked again because the page may have closed or changed while
                               // the popup was open.
                               if (!isOpen() || !shown.deposit)
                                   return;
                               setBusy("cancel_button", true);
                               const auto answered = [] {
                                   // The answer may come after the page has closed, when there is
                                   // no button left to restore.
                                   if (!isOpen())
                                       return;
                                   setBusy("cancel_button", false);
                                   // Needed because setBusy leaves the class in place and
                                   // RefreshUI itself resets it only on the deposit button.
                                   if (const Ref<rml::Element> button = element("cancel_button"))
                                       button->RemoveClass("disabled_btn");
                                   RefreshUI();
                               };
                               netRequest(*shown.document,
                                          {.controller = "city",
                                           .action = "cancel_city_investment",
                                           .params = {{"location", shown.location}, {"cd_id", shown.deposit->id()}},
                                           .callback = [answered](const Value&) { answered(); },
                                           ._onError = [answered](const NetError&) { answered(); },
                                           ._noqueue = true});
                           }});
}

// Asks about the current deposit at the given location, so the answer changes with
// SetCertificateDeposit. Without a city or a deposit it is false, which callers read as not
// blocked.
bool HasActiveInvestmentOnDepositId(int location) {
    const Ref<City> city = City::current();
    if (!city || !state().deposit)
        return false;
    return CityInvestmentHelper::HasActiveInvestmentOnDepositId(city, location, state().deposit->id());
}

// Returns true when the balance is below the minimum deposit, so true is the reason to refuse.
// With a minimum of 100, a balance of 99 gives true and 100 gives false.
bool HasEnoughCurrentFavor() {
    return balance() < MinDeposit();
}

void LoadErrorActiveDepositMessage() {
    CommonPopups::Error({.title = "error_title", .description = "active_deposit_error_message"});
}

void LoadErrorNotEnoughCurrency() {
    CommonPopups::Error({.title = "error_title", .description = "treasury_not_enough_gold"});
}

} // namespace veldrane::BuildTreasuryShared
