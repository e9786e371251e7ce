/*
 * Looks constants up in a table of namespaces that lives in the Runtime. Reads go through
 * Namespace, while SetNamespace swaps in a whole map, so keys absent from the new map are gone.
 */
#include "framework/data/SheetConstants.h"

#include "base/Numbers.h"
#include "base/Runtime.h"

namespace veldrane::SheetConstants {

namespace {

struct Constants {
    Table byNamespace;
};

} // namespace

std::optional<std::string> Get(Key space, Key key) {
    return Namespace(space).optionalText(key);
}

std::string Get(Key space, Key key, std::string_view fallback) {
    return Namespace(space).text(key, fallback);
}

double GetNumber(Key space, Key key, double fallback) {
    const Value constant = Namespace(space).field(key);
    // Presence decides, not the text: with a fallback of 5, a constant "abc" gives 0.
    return constant.isPresent() ? safenumber(constant) : fallback;
}

int GetInteger(Key space, Key key, int fallback) {
    return toInt(GetNumber(space, key, fallback));
}

Fields Namespace(Key space) {
    return Fields(Runtime::get<Constants>().byNamespace.get(space));
}

void SetNamespace(Key space, Value constants) {
    Runtime::get<Constants>().byNamespace.set(space, std::move(constants));
}

} // namespace veldrane::SheetConstants
