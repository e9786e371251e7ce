/*
 * Turns a bonus number into localised text. localizeBonusByUID looks up the named bonus for its
 * unit and passes the number on to localizeBonusByUnit, which picks the branch for that unit. The
 * percent and whole-number branches round first and then group or abbreviate the digits.
 */
#include "game/app/utils/BonusText.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/engine/Localizator.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <cmath>

namespace veldrane {
namespace {

// 12.346 becomes 1234.6, then 1235, then 12.35.
double roundTo2(double number) {
    return std::round(number * 100) / 100;
}

std::string grouped(double number, bool keepFraction, bool abbreviate) {
    return abbreviate ? NumberFormatter::abbreviateNum(number) : comma_format(number, keepFraction);
}

std::string percentText(double shown, bool plus, bool abbreviate) {
    const std::string number = grouped(roundTo2(shown), true, abbreviate);
    return plus ? localize("gameutils_bonus_percent_with_plus", {{"number", number}})
                : NumberFormatter::FormatPercentage(std::string_view(number));
}

std::string withTimePlus(std::string time, bool plus) {
    return plus ? localize("gameutils_bonus_time_with_plus", {{"number", time}}) : time;
}

} // namespace

std::string localizeBonusByUnit(double number, std::string_view unit, bool withPlus, bool abbreviate) {
    // Judged before any rounding, so that a tiny gain keeps its plus.
    const bool plus = withPlus && number > 0;
    // A fraction of 0.125 is shown as 12.5, while "fakepercent" takes 12.5 as it stands.
    if (unit == "percent")
        return percentText(number * 100, plus, abbreviate);
    if (unit == "fakepercent")
        return percentText(number, plus, abbreviate);
    if (unit == "single" || unit == "whole") {
        // Rounds to a whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        const std::string text =
            localize("gameutils_bonus_single", {{"number", grouped(std::round(number), false, abbreviate)}});
        return plus ? "+" + text : text;
    }
    if (unit == "time_seconds")
        return withTimePlus(localize("time_seconds", {{"time", number}}), plus);
    // The duration is formatted without its sign, so -90 and 90 can differ only in the plus.
    if (unit == "time")
        return withTimePlus(TimeFormatter::LocalizeTimeFormat(std::fabs(number)), plus);
    if (unit == "bool")
        return localize(number > 0 ? "gameutils_bonus_bool_on" : "gameutils_bonus_bool_off");
    if (unit == "none")
        return numberToText(number);
    return {};
}

std::string localizeBonusByUID(double number, std::string_view uid, bool withPlus, bool invertTime) {
    const NamedBonus* bonus = NamedBonus::GetByUID(uid);
    if (!bonus) {
        log::warning("No named bonus for uid:%s", uid);
        return {};
    }
    if (!bonus->display())
        return {};
    const std::string unit = bonus->unit();
    // A time bonus of -30 with `invertTime` goes on as 30 and so can take a plus. The sign of
    // "time_seconds" is not turned.
    return localizeBonusByUnit(invertTime && unit == "time" ? -number : number, unit, withPlus);
}

} // namespace veldrane
