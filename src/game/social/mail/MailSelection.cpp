/*
 * Holds the checked rows as pairs of row and id, next to a flag that makes every row count as
 * checked without listing it.
 */
#include "game/social/mail/MailSelection.h"

#include <algorithm>

namespace veldrane {

bool MailSelection::isChecked(int row) const {
    return isCheckedAll || hasRow(row);
}

bool MailSelection::hasRow(int row) const {
    return std::ranges::any_of(checked, [row](const Entry& entry) { return entry.first == row; });
}

bool MailSelection::toggleAll() {
    isCheckedAll = !isCheckedAll;
    return isCheckedAll;
}

bool MailSelection::remove(int row) {
    const auto at = std::ranges::find_if(checked, [row](const Entry& entry) { return entry.first == row; });
    if (at == checked.end())
        return false;
    checked.erase(at);
    return true;
}

void MailSelection::clear() {
    checked.clear();
    checkCount = 0;
    isCheckedAll = false;
}

// The new list is built apart, because rowOf runs while the old one is being walked. If id 70 sat
// at row 2 and rowOf gives 3, its entry becomes (3, 70).
void MailSelection::renumber(const std::function<std::optional<int>(std::int64_t)>& rowOf) {
    std::vector<Entry> kept;
    for (const auto& [position, id] : checked)
        if (const std::optional<int> row = rowOf(id))
            kept.emplace_back(*row, id);
    checked = std::move(kept);
}

} // namespace veldrane
