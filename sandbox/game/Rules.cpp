/*
 * Turns the text parameters of a game call into checked values, finds content rows, and lets one
 * rule run another by its action name. The number readers share one strict parser, and a parameter
 * that is missing or malformed ends the call through `require`. A rule run from within another
 * gets its parameters as text too, so the same readers serve it.
 */
#include "sandbox/game/Rules.h"

#include "base/Json.h"
#include "base/Log.h"

#include <cstdint>
#include <limits>

namespace veldrane::sandbox {

std::string Call::text(const std::string& name) const {
    require(params[name].isPresent(), "Missing " + name + " param");
    return params[name].text();
}

// Strictly later than `now`: with times 5, 9 and 12 and `now` at 9, the answer is 12. Records
// whose field holds no number are passed over.
std::optional<double> earliestAfter(const Value& records, Key field, double now) {
    std::optional<double> earliest;
    for (const auto& [key, record] : records.fields()) {
        const Value time = record[field];
        if (time.isNumber() && time.number() > now && (!earliest || time.number() < *earliest))
            earliest = time.number();
    }
    return earliest;
}

std::optional<std::int64_t> strictWholeNumber(std::string_view text) {
    // Eighteen nines still fit in 64 signed bits, so the sum below cannot overflow.
    constexpr std::size_t kLongest = 18;
    // A lone "0" passes, but "07" does not, so each number has just one accepted spelling.
    if (text.empty() || text.size() > kLongest || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    std::int64_t number = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        number = number * 10 + (digit - '0');
    }
    return number;
}

int Call::integer(const std::string& name) const {
    const Value& given = params[name];
    require(given.isPresent(), "Missing " + name + " param");
    const auto number = strictWholeNumber(given.text());
    // The range is checked before the cast: 2147483647 passes and 2147483648 is refused. The
    // parser takes no sign, so there is no lower bound to check.
    require(number.has_value() && *number <= std::numeric_limits<int>::max(), "Malformed " + name + " param");
    return static_cast<int>(*number);
}

int Call::integer(const std::string& name, int fallback) const {
    // The fallback stands in for an absent parameter only; a malformed one is still refused.
    return params[name].isPresent() ? integer(name) : fallback;
}

std::optional<int> Call::idOrNone(const std::string& name) const {
    // "-1" has to be caught here, since `integer` would refuse its minus sign.
    if (!params[name].isPresent() || params[name].text() == "-1")
        return std::nullopt;
    return integer(name);
}

std::int64_t Call::integer64(const std::string& name, std::int64_t fallback) const {
    if (!params[name].isPresent())
        return fallback;
    const auto number = strictWholeNumber(params[name].text());
    require(number.has_value(), "Malformed " + name + " param");
    return *number;
}

Value Call::json(const std::string& name) const {
    const auto value = json::decode(text(name));
    require(value.has_value(), "Malformed " + name + " param");
    return *value;
}

namespace {

/// A parameter as a client sends it.
Value wireText(const Value& value) {
    // `Call::json` in the inner rule decodes this text again.
    if (value.isTable())
        return json::encode(value);
    if (value.isBool())
        return value.truthy() ? "true" : "false";
    return value.isPresent() ? Value(value.text()) : Value();
}

} // namespace

Value Call::perform(const std::string& action, const Value& params) {
    require(rules != nullptr, kRequestFailed);
    const auto rule = rules->actions.find(action);
    if (rule == rules->actions.end()) {
        log::warning("No rule for %s", action);
        throw Refusal("The sandbox has no rule for " + action);
    }
    Value texts = Value::map();
    for (const auto& [name, value] : params.fields())
        texts.set(name, wireText(value));
    Call inner{player, kingdom, content, now, texts, rules, performed};
    // Noted before the rule runs, so an action that then refuses is listed too, and an outer
    // action comes before those it performs.
    if (performed)
        performed->push_back(action);
    return rule->second(inner);
}

namespace {

/// What the player is told when a call or a record names a row that the content lacks.
constexpr std::pair<std::string_view, std::string_view> kUnknownRowErrors[] = {
    {"Building", "building_error_unknown"},
    {"BuildingSlot", "building_error_wrong_slot"},
    {"FavorItem", "store_invalid_item"},
};

std::string unknownRowError(std::string_view sheet) {
    for (const auto& [name, error] : kUnknownRowErrors)
        if (name == sheet)
            return std::string(error);
    return kRequestFailed;
}

} // namespace

Value Call::row(const std::string& sheet, Key field, const Value& value) const {
    if (Value found = findRow(sheet, field, value))
        return found;
    log::warning("No %s with %s %s", sheet, field.text(), value.toString());
    throw Refusal(unknownRowError(sheet));
}

Value Call::findRow(const std::string& sheet, Key field, const Value& value) const {
    // The first match in sheet order wins.
    for (const Value& row : content.sheet(sheet).items())
        if (row[field] == value)
            return row;
    return {};
}

} // namespace veldrane::sandbox
