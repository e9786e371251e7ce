/*
 * Turns the watcher's table of live objects into counts by name, and prints such counts for a test
 * that fails. Both public censuses go through `censusOf`, while the two printers are static and
 * work on finished censuses, so one taken earlier keeps its numbers as objects come and go.
 */
#include "support/LiveObjects.h"

#include "base/TypeName.h"
#include "platform/app/ZRTimer.h"
#include "platform/gfx/Texture.h"

#include <set>

namespace veldrane {

LiveObjects::Census LiveObjects::census() const {
    return censusOf(std::nullopt);
}

LiveObjects::Census LiveObjects::census(int generation) const {
    return censusOf(generation);
}

LiveObjects::Census LiveObjects::censusOf(std::optional<int> generation) const {
    Census counts;
    for (const auto& [object, began] : _objects) {
        // What matters is whether a generation was given, not whether it is nonzero, so generation
        // 0 is filtered like the others. The match is exact: objects of later generations are left
        // out too.
        if (generation && began != *generation)
            continue;
        // A texture or timer adds to two entries, its class and its more detailed name, so the
        // counts can sum to more than the number of objects.
        ++counts[typeName(typeid(*object))];
        // A texture is named too, since which picture came or went tells far more than how many.
        if (const auto* texture = dynamic_cast<const gfx::Texture*>(object))
            ++counts[typeName(typeid(*object)) + " \"" + texture->getName() + "\""];
        // And a timer by its callback, whose type names the function that armed it.
        if (const auto* timer = dynamic_cast<const ZRTimer*>(object))
            ++counts[typeName(typeid(*object)) + " of " + typeName(timer->getCallbackType()) +
                     (timer->isActive() ? "" : ", done")];
    }
    return counts;
}

std::string LiveObjects::growth(const Census& before, const Census& after) {
    std::set<std::string> names;
    for (const auto& [name, count] : before)
        names.insert(name);
    for (const auto& [name, count] : after)
        names.insert(name);
    // A name missing from one census counts as 0 there: {A: 2} before and {B: 1} after give "A: 2
    // -> 0" and "B: 0 -> 1".
    const auto countIn = [](const Census& census, const std::string& name) {
        const auto found = census.find(name);
        return found == census.end() ? std::size_t(0) : found->second;
    };
    std::string lines;
    for (const std::string& name : names) {
        const std::size_t was = countIn(before, name);
        const std::size_t is = countIn(after, name);
        if (was != is)
            lines += name + ": " + std::to_string(was) + " -> " + std::to_string(is) + "\n";
    }
    return lines;
}

std::string LiveObjects::listing(const Census& census) {
    std::string lines;
    for (const auto& [name, count] : census)
        lines += name + ": " + std::to_string(count) + "\n";
    return lines;
}

} // namespace veldrane
