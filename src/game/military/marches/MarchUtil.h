#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

/// What rallies and marches share: the rally times a leader may choose, and the most heroes one march carries.
namespace veldrane::MarchUtil {

/// The most heroes one march can carry where several are allowed.
inline constexpr int MAX_MULTI_HERO_COUNT = 3;

/// A rally-time option that only a named bonus opens; the server holds the same table.
struct RallyRequirement {
    int option = 0;
    std::string_view bonus;
};
inline constexpr std::array RALLY_REQUIRE_BONUS = {RallyRequirement{6, "one_minute_rally"}};
/// The bonus that opens the option, or empty when none is needed.
std::string_view RequiredBonusForRallyOption(int option);

/// The rally durations a leader may choose from; the option index is what the server is sent.
struct RallyTimes {
    std::vector<double> sorted_seconds;
    std::map<double, int> seconds_to_index;
    std::map<int, double> index_to_seconds;
};
/// For an alliance-group war ("G") or any other, to a target of that tile object kind.
RallyTimes GetSortedRallyTime(std::string_view warGroupType, int overlay);

} // namespace veldrane::MarchUtil
