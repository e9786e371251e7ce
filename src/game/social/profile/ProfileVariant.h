#pragma once

#include "base/Value.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

namespace rml {
class Document;
class Element;
} // namespace rml

/// How this build opens the player profiles.
namespace ProfileVariant {
inline constexpr bool SHOW_OPTIONS_BUTTON = false;
inline constexpr std::string_view kPlayerProfile = "profile.rml";
inline constexpr std::string_view kPublicProfile = "profile_public.rml";

/// The player's own profile, on the active scene's stack of pages.
void openPlayerProfile(const Value& params);
/// Another player's: the chat passes `player_name`.
void openPublicPlayerProfile(const Value& params);
void openUINavPlayerProfile(const Value& params);
void openUINavPublicPlayerProfile(const Value& params);
inline void showMoreMenu(rml::Document& /*document*/) {}
/// Tapping a title on a profile shows that one title's name.
inline int SingleTitlePopup() {
    return 1;
}
} // namespace ProfileVariant

namespace ProfilePublicVariant {
void UpdateStatusHeader(rml::Document& document, bool favouriteHidden);
bool IsValidTargetProvinceId(int provinceId);
} // namespace ProfilePublicVariant

/// The features and settings that show or hide each statistic, by row id.
namespace ProfileStatsHelper {
struct Gate {
    /// Hides the row while it is on.
    std::string hiddenBy;
    /// Shows the row only while it is on.
    std::string required;
    /// A setting of the deployment without which the row is hidden.
    std::string setting;
};
const std::map<std::string, Gate, std::less<>>& Gates();
} // namespace ProfileStatsHelper

/// This deployment's changes to the statistics.
namespace ProfileStatsConfigVariant {
inline constexpr bool SHOW_QUESTS_POWER = true;
/// Made once, as the gates are loaded.
void ModifyRequiredFeature(std::map<std::string, ProfileStatsHelper::Gate, std::less<>>& gates);
} // namespace ProfileStatsConfigVariant

/// The statistics that a profile lists, grouped in sections.
namespace ProfileStatsVariant {

struct Stat {
    std::string name;
    std::string content;
    /// The key of the row's value in the server's answer; empty for none.
    std::string id;
};
struct Section {
    std::string key;
    std::string header;
};
struct Group {
    std::string header;
    std::vector<Stat> rows;
};

const std::vector<Section>& info();
/// The rows of a section by its key; the resource section is built when shown.
std::vector<Stat> details(std::string_view sectionKey);
std::vector<Stat> details_leaderboard();
std::vector<Group> details_public();
std::vector<Group> details_private();
/// The rows that are built when shown, by the header of their group; empty for any other.
std::vector<Stat> dynamic_stats_callback(std::string_view header);
bool isStatDisabled(std::string_view id);

} // namespace ProfileStatsVariant

namespace ProfileCommentUtil {
inline constexpr int PROFILE_COMMENT_NEWLINE_LIMIT = 50;
/// A comment without its web addresses, cut into pieces of fewer than 50 line breaks.
std::vector<std::string> pieces(std::string_view comment);
void display_comment(rml::Element& element, std::string_view comment);
std::string comment_elem_id(const Value& comment);
} // namespace ProfileCommentUtil

/// The kinds of battle that a profile and its leaderboards list.
namespace BattleCategoryDefinition {
std::vector<Value> GetAllOrdered(bool includeNonDisplayable);
}

} // namespace veldrane
