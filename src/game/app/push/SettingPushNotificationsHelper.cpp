/*
 * Builds the rows of push categories that a settings page draws. populateActiveNotifications first
 * groups the active push notes by category, then walks the fixed lists of categories and appends a
 * row for each one that applies. The three row vectors are filled together, so one index reads the
 * same row in all of them.
 */
#include "game/app/push/SettingPushNotificationsHelper.h"

#include "framework/data/GameFeatureCohort.h"
#include "framework/engine/Localizator.h"
#include "game/app/push/PushNotification.h"

#include <string_view>

namespace veldrane::SettingPushNotificationsHelper {
namespace {

// The order here is the order of the rows. A category that is missing here gets no row, even with
// active notes.
constexpr std::string_view sections[] = {"timers", "worldmap", "combat", "alliances", "alliancewar",
                                         "gifts",  "boosts",   "social", "misc"};
/// The client's own categories, shown while chat mentions are on.
constexpr std::string_view kChatMentionSections[] = {"chatmentionhere", "chatmentionalliance", "chatmentionplayer"};

void addRow(Rows& rows, std::string_view category, std::string description) {
    rows.pushnotif_feature_name.emplace_back(category);
    rows.pushnotif_feature_text.push_back("pushnotification_" + std::string(category));
    rows.pushnotif_feature_desc.push_back(std::move(description));
}

void collectActive(Rows& rows) {
    for (const PushNotification* note : PushNotification::GetAll()) {
        if (!note->isActive())
            continue;
        const std::string category = note->preference();
        rows.active[category] = true;
        // Creates the list even when no note has a name, and the row then shows the title alone.
        std::vector<std::string>& names = rows.active_notif_names[category];
        if (std::string name = localize(note->display_name()); !name.empty())
            names.push_back(std::move(name));
    }
}

} // namespace

std::string formatText(const std::vector<std::string>& keys) {
    std::string text;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // With three keys, the first two go through the separator template and the third through
        // the end template; no keys give empty text.
        const char* templateKey = i + 1 < keys.size() ? "pushnotification_desc_separator" : "pushnotification_desc_end";
        text += localize(templateKey, {{"text", localize(keys[i])}});
    }
    return text;
}

Rows populateActiveNotifications() {
    Rows rows;
    collectActive(rows);
    const std::string title = localize("pushnotification_desc_title");
    for (const std::string_view category : sections) {
        const auto active = rows.active.find(std::string(category));
        if (active == rows.active.end())
            continue;
        const std::vector<std::string>& names = rows.active_notif_names[std::string(category)];
        addRow(rows, category, names.empty() ? title : title + " " + formatText(names));
    }
    if (GameFeatureCohort::isActive("ChatMentionFeature"))
        for (const std::string_view category : kChatMentionSections)
            addRow(rows, category, title + " " + localize(std::string(category) + "_explain"));
    return rows;
}

} // namespace veldrane::SettingPushNotificationsHelper
