#pragma once

#include "base/Value.h"
#include "framework/core/containers/Counts.h"

namespace veldrane {

/// Typed reading of a table's fields: what records, level entries and deltas have in common.
///
/// A field that is absent, `false` or of the wrong kind reads as the fallback. Numbers and texts convert both ways.
/// A wrong kind is also reported as a noisy type: a table where a number or a text was asked for, or a text that is
/// no number where a number was.
class Fields {
public:
    Fields() = default;
    explicit Fields(Value table) : _values(std::move(table)) {}

    /// False for a row that was asked for and is not there.
    bool exists() const { return _values.isTable(); }
    /// The table itself, shared. Not to be written to.
    const Value& values() const { return _values; }

    Value field(Key key) const { return _values[key]; }
    /// True for `false` as well.
    bool has(Key key) const { return field(key).isPresent(); }
    /// Present and not `false`; so `0` and `""` count as set.
    bool flag(Key key) const { return field(key).truthy(); }

    // A field that already has the wanted kind is read here; anything else goes through the checked read, which
    // converts what it can and reports the rest.
    double number(Key key, double fallback = 0) const {
        const Value value = field(key);
        return value.isNumber() ? value.number() : checkedNumber(value, key).value_or(fallback);
    }
    int integer(Key key, int fallback = 0) const {
        const Value value = field(key);
        return value.isNumber() ? value.integer() : checkedInteger(value, key).value_or(fallback);
    }
    std::int64_t integer64(Key key, std::int64_t fallback = 0) const;
    std::optional<double> optionalNumber(Key key) const {
        const Value value = field(key);
        return value.isNumber() ? std::optional(value.number()) : checkedNumber(value, key);
    }
    std::optional<int> optionalInteger(Key key) const {
        const Value value = field(key);
        return value.isNumber() ? value.optionalInteger() : checkedInteger(value, key);
    }

    std::string text(Key key, std::string_view fallback = {}) const {
        const Value value = field(key);
        return value.isText() ? std::string(value.view()) : checkedText(value, key, fallback);
    }
    std::optional<std::string> optionalText(Key key) const {
        const Value value = field(key);
        return value.isText() ? std::optional(std::string(value.view())) : checkedOptionalText(value, key);
    }
    /// Nothing for an empty text too, which is how sheets leave a cell blank.
    std::optional<std::string> nonEmptyText(Key key) const;

    std::vector<std::string> texts(Key key) const;
    std::vector<double> numbers(Key key) const;
    std::vector<int> integers(Key key) const;
    /// A map from uid to number: costs, requirements, benefits.
    CountMap counts(Key key) const { return Counts::fromValue(field(key)); }
    /// A nested map, and a list of such maps.
    Fields row(Key key) const { return Fields(field(key)); }
    std::vector<Fields> rows(Key key) const;

protected:
    Value _values;

private:
    static std::optional<double> checkedNumber(const Value& value, Key key);
    static std::optional<int> checkedInteger(const Value& value, Key key);
    static std::optional<std::string> checkedOptionalText(const Value& value, Key key);
    static std::string checkedText(const Value& value, Key key, std::string_view fallback);
};

} // namespace veldrane
