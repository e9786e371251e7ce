#pragma once

#include <map>
#include <string>
#include <vector>

/// The rows of the push section of the settings screen, from the push-note definitions.
namespace veldrane::SettingPushNotificationsHelper {

struct Rows {
    /// The categories that at least one active push note has.
    std::map<std::string, bool> active;
    /// By category, the localised names of its active push notes.
    std::map<std::string, std::vector<std::string>> active_notif_names;
    /// One entry per row, in order: the category, its title key and its description.
    std::vector<std::string> pushnotif_feature_name;
    std::vector<std::string> pushnotif_feature_text;
    std::vector<std::string> pushnotif_feature_desc;
};

/// Joins localised keys through the separator and end templates, which carry the punctuation.
std::string formatText(const std::vector<std::string>& keys);
Rows populateActiveNotifications();

} // namespace veldrane::SettingPushNotificationsHelper
