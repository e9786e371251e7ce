#pragma once

#include "base/Value.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace veldrane {

/// Reveals the nodes of a tree group by group as the player progresses.
///
/// Unlock groups are numbers or names such as "row2", ordered as people read them: a run of digits counts as its
/// number, so "row2" comes before "row10" and 2 before 10. The lowest group is always shown, and each higher one comes
/// into view once a node of the group below it has a level. A node without a group, and a uid that the manager does not
/// know, are always shown; a manager without elements shows every node.
class UnlockManager {
public:
    struct Element {
        std::string uid;
        /// Absent for a node that is always shown.
        std::optional<std::string> unlock_group;
        int level_count = 0;
    };
    using Elements = std::map<std::string, Element, std::less<>>;
    /// The level of a node as the page's owner sees it.
    using LevelFunction = std::function<int(std::string_view uid)>;

    static Element createElementData(std::string uid, const Value& unlockGroup, const Value& levels);

    /// Answers from the levels at once.
    UnlockManager(Elements elements, LevelFunction level);

    /// Works out again which groups are shown.
    void refreshUnlocks();
    bool isElementVisible(std::string_view uid) const;

    /// Whether the first group comes before the second.
    static bool groupBefore(std::string_view first, std::string_view second);

private:
    Elements _elements;
    LevelFunction _level;
    std::optional<std::string> _highestShown;
};

} // namespace veldrane
