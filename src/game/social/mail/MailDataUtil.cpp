#include "game/social/mail/MailDataUtil.h"

#include "framework/settings/GameSettings.h"
#include "game/alliance/AllianceController.h"
#include "game/app/States.h"
#include "game/city/Empire.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QELMail.h"

#include <algorithm>

namespace veldrane::MailDataUtil {

namespace {

const NotifBadge* badgeOf(std::string_view tab) {
    for (const NotifBadge& badge : NOTIF_BADGES)
        if (badge.tab == tab)
            return &badge;
    return nullptr;
}

} // namespace

bool IsMailBox(std::string_view tab) {
    return std::ranges::find(IsMail, tab) != std::end(IsMail);
}

double GetUnreadCount(std::string_view tab) {
    if (tab == HELPS)
        return AllianceController::GetInstance().hasAlliance()
                   ? AllianceController::GetInstance().getBadgeCounts().help_count
                   : 0;
    if (tab == NEWS)
        return States::GetInstance().get("unreadBlogCount"_k).number();
    if (!IsMailBox(tab) || !QELMail::mail() || !QELMail::mail()->getMailbox(tab))
        return 0;
    return MailData::GetInstance().getBadgeUnreadCount(tab);
}

double GetLocalBadgeCount(std::string_view tab, BadgeCategory category) {
    const NotifBadge* badge = badgeOf(tab);
    if (category == BadgeCategory::OTHER || !badge)
        return 0;
    return GameSettings::GetOption(Key(category == BadgeCategory::COUNT ? badge->count : badge->show)).number();
}

void SaveLocalBadgeCount(std::string_view tab, BadgeCategory category, double value) {
    const NotifBadge* badge = badgeOf(tab);
    if (category == BadgeCategory::OTHER || !badge)
        return;
    GameSettings::SetOption(Key(category == BadgeCategory::COUNT ? badge->count : badge->show), value);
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
    for (const NotifBadge& badge : NOTIF_BADGES)
        UpdateNotifBadge(badge.tab);
}

bool ShouldShowNotifBadge() {
    UpdateAllNotifBadges();
    return std::ranges::any_of(
        NOTIF_BADGES, [](const NotifBadge& badge) { return GetLocalBadgeCount(badge.tab, BadgeCategory::SHOW) > 0; });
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
