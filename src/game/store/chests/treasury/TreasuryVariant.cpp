/*
 * Supplies the hooks through which the treasury list page and the deposit documents get their
 * content and navigation. For the list, getSortedDeposits picks the deposits and getCellRML
 * renders each one with its investment, choosing between a click that opens it and one that shows
 * the unlock popup. ShowDeposit then pushes the current or the new deposit document, handing on
 * the page's data. No state is kept here: what a hook needs comes from its arguments or the
 * catalogue, and hooks that look up elements skip those that are absent.
 */
#include "game/store/chests/treasury/TreasuryVariant.h"

#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/city/production/CityInvestment.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/store/chests/CertificateDeposit.h"
#include "platform/rml/Document.h"

namespace veldrane {

namespace TreasuryVariant {

namespace {

/// The cell of one deposit. Its eleven slots: the deposit id, the click action, the icon, the name, the extra name,
/// the description, the timer bar's class, the timer's text, the checkmark's, the arrow's and the lock's classes.
constexpr MarkupPattern cell_rml =
    "<div id='cell_{}' class='cell tableview_small' onclick='{}'>"
    "<img class='cell_image' src='{}'/>"
    "<div class='vbox grow'><h4 class='min_font_8'>{}</h4><h5 class='margin_top_2 min_font_8'>{}</h5>"
    "<h6 class='margin_top_2'>{}</h6>"
    "<div id='timebar' class='time_bar {}'><div class='bar'><progress id='time_progress' starts='0' ends='0'/>"
    "<div id='timerbar_text' class='timer_text bar-label'><h6 class='white_text margin_l_1 min_font_8'>{}</h6>"
    "</div><div data-slot='time'></div></div></div></div>"
    "<img id='checkmark' class='checkmark {}' src='claim_checkmark_sparkle.xml' anim-speed='16' anim-loop='true'/>"
    "<img id='arrow' class='cell_arrow {}' src='arrow_right.png'/>"
    "<img class='treasury_lock_icon {}' src='lock_icon.png'/>"
    "</div>";

} // namespace

void InitUI(const Ref<rml::Document>& document, const CertificateDeposit* deposit, bool, std::optional<int>) {
    if (!document || !deposit)
        return;
    if (const Ref<rml::Element> image = document->GetElementById("title_image"))
        image->SetAttribute("src", deposit->icon());
}

void ShowAmountFrame(const Ref<rml::Document>& document, std::string_view elementId) {
    if (const Ref<rml::Element> frame = document ? document->GetElementById(elementId) : nullptr)
        frame->RemoveClass("hide");
}

// True means disabled. The caller's own flag counts only when neither condition holds, so this can
// add a reason to disable but never lift one. A balance equal to the minimum is enough: 100
// against 100 passes, 99 does not.
bool CheckDepositStatus(double balance, double minimum, bool hasInvestment, bool disabled) {
    return balance < minimum || hasInvestment ? true : disabled;
}

void ShowSpeedupTreasury(const Value& data) {
    pushDocument("speedup_treasury_tableview_popup.rml", data);
}

void OpenGoldStoreFromNewDeposit() {
    ItemShop::OpenGoldStore(Value::map(), BIClientController::kReferrerTreasureGetGold);
}

void resetValues(bool) {}
void ShowDepositInProgress() {}
void ShowTopInterestIcons() {}
void setTopInterestIcon() {}
void updateUIForTimer() {}
// A constant answer, not a look at the investments; code that needs the real state has to ask
// elsewhere.
bool IsDepositInProgress() {
    return false;
}
void buildUI() {}
// Hands the caller's flag back unchanged.
bool updateDepositFlags(bool inProgress) {
    return inProgress;
}

// Drops deposits that are not available but keeps locked ones, which getCellRML shows with a lock.
// Erasing keeps the display order from getSorted.
std::vector<const CertificateDeposit*> getSortedDeposits(const Value& location) {
    std::vector<const CertificateDeposit*> deposits =
        CertificateDeposit::getSorted(CertificateDeposit::getType(location));
    std::erase_if(deposits, [](const CertificateDeposit* each) { return !each->IsAvailable(); });
    return deposits;
}

// Three states follow from the investment: none, running or finished. Running shows the timer bar
// and the arrow; finished hides the bar, shows the checkmark and makes the arrow invisible; none
// leaves just the arrow. The lock depends on the deposit alone and is independent of these.
Markup getCellRML(const Ref<rml::Document>& page, const CertificateDeposit& deposit,
                  const Ref<Investment>& investment) {
    const bool unlocked = deposit.isUnlocked();
    // Both flags are false without an investment, so neither the bar nor the checkmark shows.
    const bool running = investment && !investment->isFinished();
    const bool finished = investment && investment->isFinished();
    // Doubles as a flag: the arrow's class below is chosen by whether this string is empty, so
    // giving the visible checkmark a class of its own would bring the arrow back.
    const std::string_view checkmark = finished ? "" : "hide";
    // The id travels as a number of the handler, never as markup.
    const std::string action =
        unlocked ? scriptHandler("clickCell", deposit.id()) : scriptHandler("showUnlockPopup", deposit.id());
    // Asked of the page's script for each cell, even where the bar is hidden; without a page the
    // text stays empty.
    const std::string timerText = page ? callScript(page, "getTimerText").text() : std::string();
    return markup(cell_rml, deposit.id(), action, deposit.icon(), deposit.getName(), deposit.extra_name(),
                  deposit.description(), running ? "" : "hide", timerText, checkmark,
                  checkmark.empty() ? "invisibility" : "", unlocked ? "hide" : "");
}

void BindOnclickEvents(const Ref<rml::Document>& page) {
    const Ref<rml::Element> info = page ? page->GetElementById("bot_more_info_btn") : nullptr;
    if (!info)
        return;
    // The data is taken once, at binding, and the handler captures it instead of the page, so the
    // button's listener does not itself hold a reference to its own document.
    info->BindEvent("click", [data = page->GetData()](rml::Event&) { BuildingUtils::ShowInfo(data); });
}

// Without a page the document still opens, with an empty map as its data.
void ShowDeposit(const Ref<rml::Document>& page, bool showCurrent) {
    pushDocument(showCurrent ? "build_treasury_current_deposit.rml" : "build_treasury_new_deposit.rml",
                 page ? page->GetData() : Value::map());
}

// Applies the finished look only. Nothing here takes the classes off again, so it must not be
// called for a deposit that is still running. The cell argument is unused.
void updateTimerBarUI(const Ref<rml::Element>& text, const Ref<rml::Element>&, const Ref<rml::Element>& progress) {
    if (text) {
        text->SetLocalizedText("ready_to_claim");
        text->AddClass("yellow_text1");
    }
    if (progress)
        progress->AddClass("help");
}

// Pops the document stack without naming a document, so the page passed in does not select what
// closes.
void Close(const Ref<rml::Document>&) {
    popDocument();
}

} // namespace TreasuryVariant

namespace TreasuryCurrentDepositVariant {

// Unlike updateTimerBarUI this works both ways: the classes are set or cleared to match the flag,
// so it can be called repeatedly as the state changes.
void updateTimerStyle(const Ref<rml::Document>& document, bool finished) {
    const Ref<rml::Element> bar = document ? document->GetElementById("cert_timebar") : nullptr;
    if (!bar)
        return;
    const Ref<rml::Element> progress = bar->GetElementById("time_progress");
    const Ref<rml::Element> time = bar->GetElementById("cert_time");
    if (progress)
        progress->SetClass("help", finished);
    if (time) {
        time->SetClass("yellow_text1", finished);
        // While the deposit runs, the text is left as it is, so whatever time it shows is not
        // overwritten.
        if (finished)
            time->SetLocalizedText("ready_to_claim");
    }
}

} // namespace TreasuryCurrentDepositVariant

} // namespace veldrane
