#include "game/progression/model/UnlockManager.h"

namespace veldrane {

UnlockManager::Element UnlockManager::createElementData(std::string uid, const Value& unlockGroup,
                                                        const Value& levels) {
    const std::optional<double> group = unlockGroup.isAbsent() ? std::nullopt : unlockGroup.optionalNumber();
    const std::size_t count = levels.isTable() ? levels.table()->size() : 0;
    return {.uid = std::move(uid), .unlock_group = group, .level_count = static_cast<int>(count)};
}

UnlockManager::UnlockManager(Elements elements, LevelFunction level)
    : _elements(std::move(elements)), _level(std::move(level)) {
    refreshUnlocks();
}

void UnlockManager::refreshUnlocks() {
    std::set<double> groups;
    std::set<double> progressed;
    for (const auto& [uid, element] : _elements) {
        if (!element.unlock_group)
            continue;
        groups.insert(*element.unlock_group);
        if (_level && _level(uid) > 0)
            progressed.insert(*element.unlock_group);
    }
    _highestShown.reset();
    for (const double group : groups) {
        _highestShown = group;
        if (!progressed.contains(group))
            break;
    }
}

bool UnlockManager::isElementVisible(std::string_view uid) const {
    const auto found = _elements.find(uid);
    if (found == _elements.end() || !found->second.unlock_group || !_highestShown)
        return true;
    return *found->second.unlock_group <= *_highestShown;
}

} // namespace veldrane
