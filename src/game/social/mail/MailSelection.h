#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace veldrane {

/// The rows checked on the mail screen: each with the id that it showed, or every row at once, and the number of
/// messages that the checks stand for.
class MailSelection {
public:
    /// A checked row, from 1 at the top, and its id: a thread id in a mailbox, a message id in a thread.
    using Entry = std::pair<int, std::int64_t>;

    bool isChecked(int row) const;
    bool hasRow(int row) const;
    /// Whether anything is checked, one row or all.
    bool any() const { return !checked.empty() || isCheckedAll; }
    bool allChecked() const { return isCheckedAll; }
    void setAllChecked(bool on) { isCheckedAll = on; }
    /// Checks every row, or none after all were; whether all are checked now.
    bool toggleAll();
    const std::vector<Entry>& entries() const { return checked; }
    void add(int row, std::int64_t id) { checked.emplace_back(row, id); }
    /// Whether the row was checked.
    bool remove(int row);
    void clearRows() { checked.clear(); }
    /// Nothing checked and nothing counted.
    void clear();
    int count() const { return checkCount; }
    void setCount(int count) { checkCount = count; }
    /// After the list changed: each checked id moves to the row that shows it now, and one no longer shown drops out.
    void renumber(const std::function<std::optional<int>(std::int64_t)>& rowOf);

private:
    std::vector<Entry> checked;
    int checkCount = 0;
    bool isCheckedAll = false;
};

} // namespace veldrane
