#include "game/social/mail/MailDataUtil.h"

#include "framework/settings/GameSettings.h"
#include "game/alliance/AllianceController.h"
#include "game/city/Empire.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QELMail.h"

#include <algorithm>
#include <fmt/core.h>

namespace veldrane::MailDataUtil {

namespace {

/// The tabs whose new content lights a badge; notices and saved mail never do.
constexpr std::string_view kBadgeTabs[] = {INBOX, HELPS, REPORTS, NEWS};

bool hasBadgeOptions(std::string_view tab) {
    return std::ranges::find(kBadgeTabs, tab) != std::end(kBadgeTabs);
}

std::string optionOf(std::string_view tab, BadgeCategory category) {
    return fmt::format("notif_center_{}_badge_{}", tab, category == BadgeCategory::COUNT ? "count" : "show");
}

} // namespace

std::string_view NotifIcon(std::string_view tab) {
    if (tab == INBOX)
        return "notif_mail_icon.png";
    if (tab == HELPS)
        return "notif_help_icon.png";
    if (tab == REPORTS)
        return "notif_reports_icon.png";
    if (tab == NOTICE)
        return "notif_notice_icon.png";
    if (tab == NEWS)
        return "notif_blogs_icon.png";
    return {};
}

bool IsMailBox(std::string_view tab) {
    return tab == INBOX || tab == REPORTS || tab == SAVED || tab == NOTICE;
}

double GetUnreadCount(std::string_view tab) {
    if (tab == HELPS)
        return AllianceController::GetInstance().hasAlliance()
                   ? AllianceController::GetInstance().getBadgeCounts().help_count
                   : 0;
    if (tab == NEWS)
        return 0;
    if (!IsMailBox(tab) || !QELMail::mail() || !QELMail::mail()->getMailbox(tab))
        return 0;
    return MailData::GetInstance().getBadgeUnreadCount(tab);
}

double GetLocalBadgeCount(std::string_view tab, BadgeCategory category) {
    if (category == BadgeCategory::OTHER || !hasBadgeOptions(tab))
        return 0;
    return GameSettings::GetOption(Key(optionOf(tab, category))).number();
}

void SaveLocalBadgeCount(std::string_view tab, BadgeCategory category, double value) {
    if (category == BadgeCategory::OTHER || !hasBadgeOptions(tab))
        return;
    GameSettings::SetOption(Key(optionOf(tab, category)), value);
    GameSettings::SaveToLocal();
}

double GetLastNotifBadgeCount(std::string_view tab) {
    return GetLocalBadgeCount(tab, BadgeCategory::COUNT);
}

void SaveLastUnreadCountForNotifBadge(std::string_view tab) {
    SaveLocalBadgeCount(tab, BadgeCategory::COUNT, GetUnreadCount(tab));
}

void UpdateNotifBadge(std::string_view tab) {
    if (GetUnreadCount(tab) > GetLastNotifBadgeCount(tab))
        SaveLocalBadgeCount(tab, BadgeCategory::SHOW, 1);
}

void MarkSeenForNotifBadge(std::string_view tab) {
    SaveLocalBadgeCount(tab, BadgeCategory::SHOW, 0);
}

void UpdateAllNotifBadges() {
    for (const std::string_view tab : kBadgeTabs)
        UpdateNotifBadge(tab);
}

bool ShouldShowNotifBadge() {
    UpdateAllNotifBadges();
    return std::ranges::any_of(kBadgeTabs,
                               [](std::string_view tab) { return GetLocalBadgeCount(tab, BadgeCategory::SHOW) > 0; });
}

double GetUnreadMailCount() {
    const Ref<Empire> empire = Empire::current();
    if (!empire)
        return 0;
    const CountMap counts = empire->getBadgeCounts();
    double unread = 0;
    for (const std::size_t mailbox : {0u, 1u, 3u})
        if (const auto found = counts.find(std::string(kUnreadBadges[mailbox])); found != counts.end())
            unread += found->second;
    return unread;
}

} // namespace veldrane::MailDataUtil
