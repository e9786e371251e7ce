/*
 * Renders the daily-login calendar as one block of markup and replaces the host's whole content
 * with it, so a second call redraws instead of appending.
 */
#include "game/store/chests/screens/DailyCell.h"

#include "base/Markup.h"
#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "game/store/chests/SubscriptionViewController.h"
#include "platform/rml/Element.h"

namespace veldrane {

void DailyCell::initDisplay(int currentIndex, const std::vector<PayoutDisplay>& payouts) {
    if (!_host)
        return;
    Markup days;
    for (const PayoutDisplay& payout : payouts) {
        // Today wins over collected: with currentIndex 3, payout 3 is "today" even if collected,
        // while an uncollected payout 4 gets no state class.
        const char* state = payout.index == currentIndex ? "today" : payout.collected ? "collected" : "";
        days += markup("<div class='daily_day {}'><div id='payout_index_{}' class='bold'>{}</div>"
                       "<img class='icon' src='{}'/><div class='nowrap'>{}</div></div>",
                       state, payout.index, localize("dailylogin_dayn", {{"day", payout.index}}), payout.image,
                       "x" + numberToText(payout.worth));
    }
    _host->SetInnerRML(markup("<div class='daily_days'>{}</div>", days));
}

} // namespace veldrane
