#include "base/ShownText.h"

#include "base/Value.h"

namespace veldrane {

std::string shownText(const Value& value) {
    if (value.isBool())
        return value.truthy() ? "true" : "false";
    return value.text();
}

} // namespace veldrane
