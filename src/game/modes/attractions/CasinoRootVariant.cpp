/*
 * Builds the markup for one layout's cell on the casino's root screen, along with the countdown's
 * id and text format. GetLayoutRml works out the lock state, title style, click handler and price,
 * then fills one template with them and with the lines made by the helpers. The timer format is
 * kept in Runtime state after its first use.
 */
#include "game/modes/attractions/CasinoRootVariant.h"

#include "base/Numbers.h"
#include "base/Runtime.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "game/items/currency/Currency.h"
#include "game/modes/attractions/CasSpinLayout.h"
#include "game/modes/attractions/CasinoGame.h"
#include "game/modes/attractions/EmpireCas.h"

#include <optional>

namespace veldrane {

namespace {

constexpr std::string_view kDefaultCurrencyIcon = "cas_cur_01.png";

struct TimerFormat {
    std::optional<std::string> text;
};

/// A translation may hold a percent sign: doubled, it stays text and only the placeholder takes the time.
std::string literalPercents(std::string_view text) {
    // For example, "50% off" becomes "50%% off", which a formatter prints as "50% off" again.
    std::string literal;
    for (const char c : text) {
        literal += c;
        if (c == '%')
            literal += '%';
    }
    return literal;
}

// Only the first currency of the cost is looked at. An empty cost, an unknown currency and a
// currency without an image all fall back to the default icon.
std::string currencyIcon(const CountMap& cost) {
    if (cost.empty())
        return std::string(kDefaultCurrencyIcon);
    const IDisplayable* currency = Currency::GetByUID(cost.begin()->first);
    return currency && !currency->getImage().empty() ? currency->getImage() : std::string(kDefaultCurrencyIcon);
}

Markup countdownLine(int layoutId, int eventId, int eventType) {
    // Without a running event the line is empty markup, so the cell then has no element with the
    // timer's id.
    if (eventId <= 0 || EmpireCas::GetEventRemainingTime(eventId, eventType) <= 0)
        return {};
    return markup("<div class='bot_info_l vertical_align'><component src='countdown_timer'>"
                  "<data name='timer' id='{}' class='red_text'/></component></div>",
                  CasinoRootVariant::TimerId(layoutId));
}

// The line is part of the cell even when the game is unlocked. It is then hidden by its class and
// carries a fixed text key in place of the game's lock description.
Markup lockLine(const CasinoGame& game, bool locked) {
    return markup("<div class='bot_info_l vertical_align{}'><img class='inline_icon vertical_align_block' "
                  "src='lock2_icon.png'/><span class='red_text vertical_align_block'>{}</span></div>",
                  locked ? "" : " hide", locked ? game.lock_description() : std::string("casino_locked"));
}

} // namespace

std::string CasinoRootVariant::TimerId(int layoutId) {
    return "timer_" + std::to_string(layoutId);
}

const std::string& CasinoRootVariant::TIMER_STRING_FORMAT() {
    TimerFormat& format = Runtime::get<TimerFormat>();
    // The percent signs are doubled before the placeholder is appended. Doing it afterwards would
    // turn "%s" into "%%s" and the time would never be filled in.
    if (!format.text)
        format.text = literalPercents(Localizator::Localize("count_down_timer_closes_in")) + " %s";
    return *format.text;
}

Markup CasinoRootVariant::GetLayoutRml(const CasSpinLayout& layout, const CasinoGame& game, int eventId,
                                       int eventType) {
    const bool locked = !game.meetRequirements();
    // An event outranks the lock: a locked game with an event still gets the gold title, although
    // its click handler is the locked one.
    const std::string titleState = eventId > 0 ? " title_gold" : locked ? " title_disabled" : "";
    const std::string enter = locked ? scriptHandler("LockEnterCasinoLayout")
                                     : scriptHandler("EnterCasinoLayout", layout.id(), eventId, eventType);
    // The cell shows the normal price, even while high roller mode is active. Like the icon, the
    // amount comes from the first entry, and a layout without a cost shows "-".
    const CountMap cost = layout.spin_cost();
    const std::string amount = cost.empty() ? std::string("-") : comma_format(cost.begin()->second);
    // The values fill the placeholders by position, so moving a part of the template means moving
    // its argument too. The layout's id appears three times because the cell, the banner and the
    // rewards button each need an id of their own.
    return markup("<menu_themecell id='casino_cell_{}' class='menu_themecell'>"
                  "<p class='menu_themecell_title float_l title_bg3{}'>{}</p>"
                  "<div class='banner_frame'>"
                  "<img id='casino_enter_{}' class='menu_themecell_bg' src='{}' onclick='{}'/>"
                  "<div class='r_container'><component src='button'>"
                  "<data name='button' id='casino_rewards_{}' class='navigation reward_btn' onclick='{}'>"
                  "<data name='btn_text' class='btn_txt'>casino_root_rewards_btn</data></data></component></div>"
                  "<div class='bot_info'><div class='bot_info_l_container'>{}{}</div>"
                  "<div class='bot_info_r vertical_align'><span class='vertical_align_block'>casino_root_cost</span>"
                  "<img class='inline_icon vertical_align_block' src='{}'/>"
                  "<val class='vertical_align_block'>{}</val></div></div>"
                  "</div></menu_themecell>",
                  layout.id(), titleState, game.display_name(), layout.id(), game.banner_image(), enter, layout.id(),
                  scriptHandler("ShowRewards", layout.id()), countdownLine(layout.id(), eventId, eventType),
                  lockLine(game, locked), currencyIcon(cost), amount);
}

} // namespace veldrane
