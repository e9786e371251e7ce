/*
 * Works out from the nodes' levels how far up its unlock groups a tree is shown. refreshUnlocks
 * walks the groups in the order of groupBefore and keeps one result, the highest shown group,
 * against which isElementVisible compares a node's own group. Levels are read only during a
 * refresh, so a level gained later changes nothing until refreshUnlocks runs again.
 */
#include "game/progression/model/UnlockManager.h"

#include <fmt/core.h>

#include <algorithm>

namespace veldrane {

UnlockManager::Element UnlockManager::createElementData(std::string uid, const Value& unlockGroup,
                                                        const Value& levels) {
    // Stays unset for an empty text or any other kind of value, which makes the node always
    // visible.
    std::optional<std::string> group;
    if (unlockGroup.isNumber())
        group = fmt::format("{}", unlockGroup.number());
    else if (unlockGroup.isText() && !unlockGroup.view().empty())
        group = unlockGroup.text();
    const std::size_t count = levels.isTable() ? levels.table()->size() : 0;
    return {.uid = std::move(uid), .unlock_group = group, .level_count = static_cast<int>(count)};
}

bool UnlockManager::groupBefore(std::string_view first, std::string_view second) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < first.size() && j < second.size()) {
        if (isDigit(first[i]) && isDigit(second[j])) {
            const std::size_t startI = i;
            const std::size_t startJ = j;
            while (i < first.size() && isDigit(first[i]))
                ++i;
            while (j < second.size() && isDigit(second[j]))
                ++j;
            std::string_view a = first.substr(startI, i - startI);
            std::string_view b = second.substr(startJ, j - startJ);
            // Leading zeros go, so "007" and "7" compare equal, and a run of zeros becomes empty
            // and sorts before any other number. The longer run is then the larger number, with no
            // conversion that could overflow.
            a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
            b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
            if (a.size() != b.size())
                return a.size() < b.size();
            if (a != b)
                return a < b;
        } else {
            if (first[i] != second[j])
                return first[i] < second[j];
            ++i;
            ++j;
        }
    }
    // Equal up to here, the text with less left comes first: "row" before "row2".
    return first.size() - i < second.size() - j;
}

UnlockManager::UnlockManager(Elements elements, LevelFunction level)
    : _elements(std::move(elements)), _level(std::move(level)) {
    refreshUnlocks();
}

void UnlockManager::refreshUnlocks() {
    std::set<std::string, decltype(&groupBefore)> groups(&groupBefore);
    std::set<std::string, std::less<>> progressed;
    for (const auto& [uid, element] : _elements) {
        if (!element.unlock_group)
            continue;
        groups.insert(*element.unlock_group);
        if (_level && _level(uid) > 0)
            progressed.insert(*element.unlock_group);
    }
    _highestShown.reset();
    // With row1 levelled and row2 not, the walk passes row1, stores row2 and stops, so row3 stays
    // hidden.
    for (const std::string& group : groups) {
        _highestShown = group;
        if (!progressed.contains(group))
            break;
    }
}

bool UnlockManager::isElementVisible(std::string_view uid) const {
    const auto found = _elements.find(uid);
    if (found == _elements.end() || !found->second.unlock_group || !_highestShown)
        return true;
    return !groupBefore(*_highestShown, *found->second.unlock_group);
}

} // namespace veldrane
