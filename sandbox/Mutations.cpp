/*
 * Damages messages on their way to the client, to try how it copes with bad data. Answers and
 * pushes both end in _spoil, which decodes the text, lets spoilMessage change random places in it,
 * and encodes it again. They draw from one generator seeded by start, so repeating a run takes the
 * same seed and the same messages in the same order.
 */
#include "sandbox/Mutations.h"

#include "base/Json.h"
#include "base/Strings.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace veldrane::sandbox {
namespace {

/// One place in a decoded message that can be spoilt: a field of a table, or an item of a list.
struct Spot {
    // The table is shared with the decoded message, so a change made through a Spot shows up when
    // _spoil encodes that message.
    Ref<Table> table;
    std::string field;
    // Counts only when isItem is set; otherwise field names the place.
    std::size_t index = 0;
    bool isItem = false;

    Value value() const { return isItem ? table->at(index) : table->get(field); }
    void replace(Value value) const {
        if (isItem)
            table->setAt(index, std::move(value));
        else
            table->set(field, std::move(value));
    }
    // Removing an item moves the later ones down, so a spot collected earlier for index 2 then
    // means the item that was at index 3.
    void drop() const {
        if (isItem)
            table->removeAt(index);
        else
            table->set(field, {});
    }
};

/// The chance that a message is spoilt at all, and that a spoilt field lies in the envelope and not in the records.
constexpr double kMessageShare = 0.9;
constexpr double kEnvelopeShare = 0.25;
constexpr int kMostSpotsPerMessage = 6;

/// Numbers that no field should hold: below zero, zero, beyond 32 and 53 bits, fractions where counts belong.
constexpr std::array kAbsurdNumbers{-1.0,
                                    -987'654'321.0,
                                    0.0,
                                    0.5,
                                    2'147'483'648.0,
                                    -2'147'483'649.0,
                                    4'294'967'296.0,
                                    1e15,
                                    9'007'199'254'740'992.0,
                                    9'007'199'254'740'994.0,
                                    1e18,
                                    -1e18,
                                    1e300,
                                    -1e300};
/// None of these reads as a number that is not finite.
constexpr std::array kTexts{"", "abc", "12", "-1", "0x10", "1e999x", "true", "\xC3\xA9t\xC3\xA9"};

// The choices must not be empty, because size() - 1 would wrap around to a huge bound.
template <class T> const auto& pick(const T& choices, std::mt19937_64& random) {
    return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)];
}

bool chance(double share, std::mt19937_64& random) {
    return std::uniform_real_distribution<double>(0, 1)(random) < share;
}

/// The encoder writes a number that is not finite as `null`, which the client reads as absent.
Value wireNull() {
    return std::numeric_limits<double>::quiet_NaN();
}

enum class Kind { Number, Text, Table, List, Bool, Null };

// A number that is not finite counts as Null, in line with wireNull, so retyped will not swap one
// null for another. Lists are tables too, so isList is asked inside isTable.
Kind kindOf(const Value& value) {
    if (value.isNumber())
        return std::isfinite(value.number()) ? Kind::Number : Kind::Null;
    if (value.isText())
        return Kind::Text;
    if (value.isBool())
        return Kind::Bool;
    if (value.isTable())
        return value.isList() ? Kind::List : Kind::Table;
    return Kind::Null;
}

Value ofKind(Kind kind, std::mt19937_64& random) {
    switch (kind) {
    case Kind::Number: return chance(0.5, random) ? Value(pick(kAbsurdNumbers, random)) : Value(3);
    case Kind::Text: return pick(kTexts, random);
    case Kind::Table: return chance(0.5, random) ? Value{{"x", 1}, {"level", "abc"}} : Value::map();
    case Kind::List: return chance(0.5, random) ? Value::list({1, "a", Value::map()}) : Value::list();
    case Kind::Bool: return chance(0.5, random);
    case Kind::Null: return wireNull();
    }
    return {};
}

Value retyped(const Value& value, std::mt19937_64& random) {
    constexpr std::array kKinds{Kind::Number, Kind::Text, Kind::Table, Kind::List, Kind::Bool, Kind::Null};
    Kind kind = kindOf(value);
    // Draws again until the kind differs. With six kinds, five of them suit, so this seldom takes
    // more than a few rounds.
    while (kind == kindOf(value))
        kind = pick(kKinds, random);
    return ofKind(kind, random);
}

// Dropping, changing the kind and setting an absurd number are equally likely.
void spoil(const Spot& spot, std::mt19937_64& random) {
    switch (std::uniform_int_distribution<int>(0, 2)(random)) {
    case 0: return spot.drop();
    case 1: return spot.replace(retyped(spot.value(), random));
    default: return spot.replace(pick(kAbsurdNumbers, random));
    }
}

// Adds the direct fields or items of a table, and with deep also those nested at any depth. A
// container is added before its contents, so it can be spoilt as a whole or from within. A value
// that is no table adds nothing.
void addSpots(const Value& value, std::vector<Spot>& spots, bool deep) {
    const Ref<Table> table = value.isTable() ? value.table() : nullptr;
    if (!table)
        return;
    if (table->isList()) {
        for (std::size_t i = 0; i < table->size(); ++i) {
            spots.push_back({.table = table, .index = i, .isItem = true});
            if (deep)
                addSpots(table->at(i), spots, deep);
        }
        return;
    }
    for (const auto& [name, field] : table->fields()) {
        spots.push_back({.table = table, .field = name});
        if (deep)
            addSpots(field, spots, deep);
    }
}

void spoilMessage(const Value& message, std::mt19937_64& random) {
    std::vector<Spot> envelope;
    // All spots are collected before the first change, so no table is altered while it is being
    // walked. For {"id": 1, "content": {"type": "x", "data": [{"level": 2}]}} the envelope gets
    // id, content, type and data, and the records get the list item and its level.
    addSpots(message, envelope, false);
    addSpots(message["content"_k], envelope, false);
    std::vector<Spot> records;
    addSpots(message["content"_k]["data"_k], records, true);

    const int count = std::uniform_int_distribution<int>(1, kMostSpotsPerMessage)(random);
    for (int i = 0; i < count; ++i) {
        // A message without records always falls back to its envelope. The same spot may be drawn
        // more than once.
        const std::vector<Spot>& spots = records.empty() || chance(kEnvelopeShare, random) ? envelope : records;
        if (spots.empty())
            return;
        // A spot that an earlier change has taken away or replaced is spoilt to no effect, which is harmless.
        spoil(pick(spots, random), random);
    }
}

} // namespace

void Mutations::start(const Value& params) {
    _active = true;
    _match = params["match"].text();
    // The count limits answers alone; pushes are spoilt without a limit unless "pushes" is the
    // text "false".
    _remainingAnswers = params["count"].integer(std::numeric_limits<int>::max());
    _pushes = params["pushes"] != "false";
    _random.seed(static_cast<std::uint64_t>(params["seed"].integer64()));
}

std::string Mutations::answer(const std::string& name, std::string body) {
    if (!_active || _remainingAnswers <= 0 || !strings::contains(name, _match))
        return body;
    // A matching answer uses up one count even if _spoil then leaves it as it was.
    --_remainingAnswers;
    return _spoil(std::move(body));
}

std::string Mutations::push(std::string text) {
    return _active && _pushes ? _spoil(std::move(text)) : text;
}

std::string Mutations::_spoil(std::string text) {
    Value messages = json::decode(text).value_or(Value());
    // Text that does not decode to a list goes out unchanged.
    if (!messages.isList())
        return text;
    // Each message is spoilt inside but stays in the list, so the number of messages does not
    // change.
    for (const Value& message : messages.items())
        if (chance(kMessageShare, _random))
            spoilMessage(message, _random);
    return json::encode(messages);
}

} // namespace veldrane::sandbox
