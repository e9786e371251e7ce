/*
 * Indexes each destination under all the names it is added with. A lookup tries the uid and then
 * its sheet class, and keeps the destinations that grant access at that moment.
 */
#include "game/app/GotoManager.h"

#include "framework/data/StaticData.h"

namespace veldrane {

void GotoManager::add(const Ref<GotoDestination>& destination, std::span<const std::string_view> names) {
    for (const std::string_view name : names)
        _destinations.emplace(name, destination);
}

std::vector<GotoManager::Entry> GotoManager::getDestinations(std::string_view uid) const {
    std::vector<Entry> entries;
    for (const std::string_view name : {uid, StaticData::GetClassnameByUid(uid)}) {
        // Equal names keep the order in which they were added. A destination listed under both
        // names gives two entries.
        for (auto [listed, end] = _destinations.equal_range(name); listed != end; ++listed) {
            if (listed->second->canAccess(uid))
                entries.push_back({listed->second, std::string(uid)});
        }
    }
    return entries;
}

} // namespace veldrane
