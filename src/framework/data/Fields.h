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

    double number(Key key, double fallback = 0) const { return optionalNumber(key).value_or(fallback); }
    int integer(Key key, int fallback = 0) const;
    std::int64_t integer64(Key key, std::int64_t fallback = 0) const;
    std::optional<double> optionalNumber(Key key) const;
    std::optional<int> optionalInteger(Key key) const;

    std::string text(Key key, std::string_view fallback = {}) const;
    std::optional<std::string> optionalText(Key key) const;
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
};

} // namespace veldrane
