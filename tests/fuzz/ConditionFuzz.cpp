#include "FuzzSeeds.h"
#include "game/tutorial/slices/TriggerCondition.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

using namespace veldrane;

// Each input is the text of a slice's trigger condition as the server writes it. It is parsed, and what parses is
// evaluated against names of every kind that a trigger attempt offers: numbers, texts, flags, an absent value, and
// conditions that answer, that answer nothing and that throw.
//
// Whatever the text holds, parsing may refuse it and evaluation may fail, but nothing may crash, recurse without
// bound, leak or misuse memory, and a condition must come out the same when it is evaluated twice.

namespace {

constexpr std::string_view kSeeds[] = {
    "city_level >= 5 and not has_tutorial_completed(12)",
    "scene == 'City' or (power > 1000 and troops < 20)",
    "building_level('building_u_farm') ~= 3",
    "-gold < -10 or name == \"Ash\"",
    "is_vip and vip_level >= 2 and missing == nil",
    "fails(1, 'x', true, false, nil, -2.5)",
    "not not not (a == a)",
};

TriggerCondition::Environment environment() {
    TriggerCondition::Environment names;
    names.setValue("city_level", 6);
    names.setValue("power", 1500.5);
    names.setValue("troops", 12);
    names.setValue("gold", 20);
    names.setValue("scene", "City");
    names.setValue("name", "Ash");
    names.setValue("is_vip", true);
    names.setValue("vip_level", 0);
    names.setValue("missing", Value());
    names.setValue("a", "a");
    names.conditions["has_tutorial_completed"] = [](const std::vector<Value>& arguments) {
        return Value(!arguments.empty() && arguments.front().number() > 10);
    };
    names.conditions["building_level"] = [](const std::vector<Value>& arguments) {
        return Value(arguments.empty() ? 0.0 : static_cast<double>(arguments.front().view().size()));
    };
    names.conditions["nothing"] = [](const std::vector<Value>&) { return Value(); };
    names.conditions["fails"] = [](const std::vector<Value>&) -> Value { throw std::runtime_error("refused"); };
    return names;
}

bool same(const std::optional<Value>& first, const std::optional<Value>& second) {
    if (!first || !second)
        return !first && !second;
    if (first->isNumber() && second->isNumber())
        return first->number() == second->number() || (first->number() != first->number());
    return first->kind() == second->kind() && first->toString() == second->toString();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::seedCorpus(*argc, *argv, kSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TriggerCondition::Parsed condition = TriggerCondition::Parse(text);
    if (!condition)
        return 0;
    static const TriggerCondition::Environment names = environment();
    const std::optional<Value> first = TriggerCondition::Evaluate(*condition, names);
    if (!same(first, TriggerCondition::Evaluate(*condition, names)))
        std::abort();
    if (first)
        TriggerCondition::Holds(*first);
    return 0;
}
