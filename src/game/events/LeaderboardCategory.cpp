/*
 * Looks up leaderboard categories by optional criteria and prepares their values and rows for
 * display. The lookups all go through `GetWhere`, which filters a local list of row pointers;
 * `GetBy` adds an order, and the two single-row getters take the first hit. Formatting is separate
 * and depends only on the value type and the value.
 */
#include "game/events/LeaderboardCategory.h"

#include "base/Sort.h"
#include "framework/core/format/NumberFormatter.h"

#include <cmath>

namespace veldrane {
namespace {

/// Above it, a ratio is shown as a count.
constexpr double kRatioThreshold = 999;

/// Equal in kind and in value: a key id given as text does not match a numeric field.
bool matches(const Value& wanted, const Value& actual) {
    // An absent criterion places no limit on its field, so a default `Criteria` matches all rows.
    if (wanted.isAbsent())
        return true;
    if (wanted.isNumber())
        return actual.isNumber() && actual.number() == wanted.number();
    if (wanted.isText())
        return actual.isText() && actual.text() == wanted.text();
    // A criterion of another kind, such as a list, matches nothing and so empties the result.
    return false;
}

} // namespace

std::vector<const LeaderboardCategory*> LeaderboardCategory::GetWhere(const Criteria& criteria) {
    std::vector<const LeaderboardCategory*> rows = GetAll();
    // A row has to satisfy all four criteria. Erasing affects only this local vector of pointers,
    // not the rows themselves.
    std::erase_if(rows, [&](const LeaderboardCategory* row) {
        return !matches(criteria.group_id, row->field("group_id"_k)) ||
               !matches(criteria.leaderboard_key, row->field("leaderboard_key"_k)) ||
               !matches(criteria.leaderboard_key_id, row->field("leaderboard_key_id"_k)) ||
               !matches(criteria.uid, row->field("uid"_k));
    });
    return rows;
}

std::vector<const LeaderboardCategory*> LeaderboardCategory::GetBy(const Criteria& criteria) {
    std::vector<const LeaderboardCategory*> rows = GetWhere(criteria);
    sortBy(rows, [](const LeaderboardCategory* row) { return row->leaderboard_key_id(); });
    return rows;
}

const LeaderboardCategory* LeaderboardCategory::GetByKeyUid(const Value& groupId, const Value& keyUid) {
    // An absent `groupId` searches across the groups. If several rows match, the first in `GetAll`
    // order is returned; null means there was none.
    const std::vector<const LeaderboardCategory*> rows = GetWhere({.group_id = groupId, .uid = keyUid});
    return rows.empty() ? nullptr : rows.front();
}

const LeaderboardCategory* LeaderboardCategory::GetByKeyId(const Value& groupId, const Value& keyId) {
    // The id must have the same kind as the field: text "7" does not find a numeric 7 and gives
    // null.
    const std::vector<const LeaderboardCategory*> rows = GetWhere({.group_id = groupId, .leaderboard_key_id = keyId});
    return rows.empty() ? nullptr : rows.front();
}

Value LeaderboardCategory::FormatValue(std::string_view valueType, const Value& value) {
    // Absent values and empty text go back unchanged, so an empty cell stays empty instead of
    // turning into a zero.
    if (value.isAbsent() || (value.isText() && value.text().empty()))
        return value;
    // A value of another kind than a number is no value to show.
    const std::optional<double> number = value.optionalNumber();
    if (!number)
        return {};
    const double amount = *number;
    if (valueType == "ratio") {
        // Rounding to two decimals comes before the threshold test: 0.456 becomes 0.46 and stays a
        // number, while 999.996 becomes 1000 and is abbreviated. Exactly 999 is still shown as a
        // ratio.
        const double rounded = std::round(amount * 100) / 100;
        return rounded > kRatioThreshold ? Value(NumberFormatter::abbreviateNum(rounded)) : Value(rounded);
    }
    if (valueType == "time")
        return NumberFormatter::formatTimer(amount);
    // Any type other than "ratio" and "time" ends here, unknown ones included.
    return NumberFormatter::abbreviateNum(amount);
}

namespace LeaderboardsCategoryVariant {

Markup getLeaderboardRowRml(int tabIndex, int categoryIndex, std::string_view title, std::string_view tag,
                            std::string_view name, const Value& value, int rank, std::string_view) {
    // Tag and name are joined without a separator, so any brackets or space must already be part
    // of the arguments.
    const std::string leader = std::string(tag) + std::string(name);
    // The rank goes straight into the file name: rank 1 gives "alliance_crownrank1_icon.png". A
    // rank without a matching image would leave the row with a broken picture.
    const std::string crown = "alliance_crownrank" + std::to_string(rank) + "_icon.png";
    // Placeholders are filled by position, so a change to the template has to keep the argument
    // order: the two indices, title, crown, leader, value. The last parameter is unnamed and has
    // no effect on the row.
    return markup("<div class='menu_cell content_table_hashover' onclick='openCategory({}, {})'>"
                  "<div class='leaderboard_row'><div class='info'>"
                  "<h2 class='title min_font_8'>{}</h2>"
                  "<img class='name_icon index_1' src='{}'/>"
                  "<p class='name min_font_8'><val>{}</val></p></div>"
                  "<p class='power_num dark_text min_font_8'><val>{}</val></p></div>"
                  "<img class='arrow' src='arrow_right.png'/></div>",
                  tabIndex, categoryIndex, title, crown, leader, value.text());
}

Markup getSpacerRml() {
    return markup("<div class='spacer'></div>");
}

} // namespace LeaderboardsCategoryVariant

} // namespace veldrane
