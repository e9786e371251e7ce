/*
 * Warns once per name in each Runtime: the set of names lives there, so a new Runtime warns
 * afresh.
 */
#include "base/NotBuilt.h"

#include "base/Log.h"
#include "base/Runtime.h"

#include <set>

namespace veldrane {

namespace {

struct ReportedNames {
    std::set<std::string, std::less<>> names;
};

} // namespace

void reportNotBuilt(std::string_view name) {
    if (Runtime::get<ReportedNames>().names.emplace(name).second)
        log::warning("%s is not built yet", name);
}

} // namespace veldrane
