#include "framework/core/containers/Counts.h"

#include "base/Numbers.h"
#include "base/Strings.h"

namespace veldrane::Counts {

std::string encode(const CountMap& counts, bool shortForm) {
    std::vector<std::string> entries;
    for (const auto& [name, count] : counts)
        entries.push_back(shortForm && count == 1 ? name : name + ':' + numberToText(count));
    return strings::join(entries, ",");
}

std::vector<std::pair<std::string, double>> pairs(std::string_view text, bool skipZero) {
    std::vector<std::pair<std::string, double>> entries;
    for (const std::string& part : strings::split(text, ",")) {
        const std::string_view item = strings::trim(part);
        const std::size_t colon = item.find(':');
        const double count = colon == std::string_view::npos ? 1 : parseNumber(item.substr(colon + 1)).value_or(0);
        if (!item.empty() && (count != 0 || !skipZero))
            entries.emplace_back(strings::trim(item.substr(0, colon)), count);
    }
    return entries;
}

CountMap decode(std::string_view text, bool skipZero) {
    CountMap counts;
    for (const auto& [name, count] : pairs(text, skipZero))
        counts[name] += count;
    return counts;
}

CountMap fromValue(const Value& table) {
    CountMap counts;
    for (const auto& [name, count] : table.fields())
        counts[name] = count.number();
    return counts;
}

Value toValue(const CountMap& counts) {
    Value table = Value::map();
    for (const auto& [name, count] : counts)
        table.set(name, count);
    return table;
}

CountMap& accumulate(CountMap& counts, const CountMap& more) {
    for (const auto& [name, count] : more)
        counts[name] += count;
    return counts;
}

CountMap& multiply(CountMap& counts, double multiplier) {
    for (auto& [name, count] : counts)
        count *= multiplier;
    return counts;
}

CountMap multiplied(CountMap counts, double multiplier) {
    multiply(counts, multiplier);
    return counts;
}

} // namespace veldrane::Counts
