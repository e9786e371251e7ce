/*
 * Builds the timer rows as markup from small parts: an icon, a label, a colon and a value, each in
 * its own element. Both public functions join a time row, a boost row and a gather row, but the
 * debuff form puts the gather row ahead of the boost row. Nothing is stored, so a running timer
 * has to be formatted again to move on.
 */
#include "game/items/presets/BoostTimerFormatting.h"

#include "base/Numbers.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"

namespace veldrane::BoostTimerFormatting {

namespace {

Markup icon(std::string_view image) {
    return markup(R"(<img class="tabimg1 vertical_align" src="{}"/>)", image);
}

Markup span(std::string_view text, std::string_view classes = {}) {
    return markup(R"(<span class="vertical_align {}"><val>{}</val></span>)", classes, text);
}

// Rounding is done while the value is still a fraction, before it is turned into a percentage.
std::string percent(double value) {
    return NumberUtils::FormatNumberByUnit("percent", roundp(value, 4));
}

Markup timeRow(double remaining, std::string_view rowClasses, std::string_view colonClasses) {
    return markup(R"(<h6 class="{}">{}{}{}{}</h6>)", rowClasses, icon("clock_icon.png"),
                  span(localize("timer_boost_time_text")), span(":", colonClasses),
                  span(NumberFormatter::formatTimer(remaining)));
}

Markup boostRow(double boost, const Markup& debuff = {}) {
    return markup(R"(<h6 class="button_value_right white_text">{}{}{}{}{}</h6>)", icon("rank_up_icon.png"),
                  span(localize("timer_boost_boost_text")), span(":", "text_space white_text"),
                  span("+" + percent(boost), "green_text"), debuff);
}

// The row is put out even without a gather time, hidden and with an empty value, so its id is
// present in both cases. A time of 0 counts as given and is shown.
Markup gatherRow(std::optional<double> seconds, std::string_view labelClasses) {
    return markup(R"(<h6 class="button_value_left {}" id="timer_gather_time_text">{}{}{}</h6>)", seconds ? "" : "hide",
                  icon("clock_icon.png"), span(localize("timer_gather_time_text"), labelClasses),
                  span(seconds ? NumberFormatter::formatTimer(*seconds) : ""));
}

} // namespace

Markup FormatBoostTimer(double remaining, double boost_value, std::optional<double> gather_time) {
    return timeRow(remaining, "button_value_left", "text_space white_text") + boostRow(boost_value) +
           gatherRow(gather_time, "name_space");
}

Markup FormatBoostDebuffTimer(double remaining, double boost_value, double debuff_value,
                              std::optional<double> gather_time) {
    // The minus sign is added here, so the debuff is passed as a positive amount: a boost of 0.25
    // with a debuff of 0.1 reads +25% / -10%.
    const Markup debuff = span(" / ", "text_space_boost white_text") + span("-" + percent(debuff_value), "red_text");
    return timeRow(remaining, "button_value_left white_text", "white_text text_space") + gatherRow(gather_time, {}) +
           boostRow(boost_value, debuff);
}

} // namespace veldrane::BoostTimerFormatting
