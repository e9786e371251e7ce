#include "sandbox/game/Rules.h"

#include "base/Json.h"

namespace veldrane::sandbox {

std::string Call::text(const std::string& name) const {
    require(params[name].isPresent(), "Missing " + name + " param");
    return params[name].text();
}

int Call::integer(const std::string& name) const {
    const auto number = Value(text(name)).optionalInteger();
    require(number.has_value(), "Malformed " + name + " param");
    return *number;
}

Value Call::json(const std::string& name) const {
    const auto value = json::decode(text(name));
    require(value.has_value(), "Malformed " + name + " param");
    return *value;
}

Value Call::row(const std::string& sheet, Key field, const Value& value) const {
    for (const Value& row : content.sheet(sheet).items())
        if (row[field] == value)
            return row;
    throw Refusal("No " + sheet + " with " + std::string(field.text()) + " " + value.toString());
}

} // namespace veldrane::sandbox
