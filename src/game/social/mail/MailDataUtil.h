#pragma once

#include <string_view>

/// The mail screen's tabs and body states, the unread count behind each tab, and the notification centre's badges of
/// new content per tab, kept in the game options.
namespace veldrane::MailDataUtil {

inline constexpr std::string_view INBOX = "inbox";
inline constexpr std::string_view REPORTS = "reports";
inline constexpr std::string_view SAVED = "saved";
inline constexpr std::string_view NOTICE = "notice";
inline constexpr std::string_view HELPS = "helps";
inline constexpr std::string_view NEWS = "news";
inline constexpr std::string_view kAllTabs[] = {INBOX, REPORTS, SAVED, NOTICE, HELPS, NEWS};

/// The four server mailboxes among the tabs.
inline constexpr std::string_view IsMail[] = {INBOX, REPORTS, SAVED, NOTICE};

/// What the mail screen's body shows.
namespace CONTAINER_STATE {
inline constexpr std::string_view NO_MESSAGES = "no_messages";
inline constexpr std::string_view MAIL_LIST = "mail_list";
inline constexpr std::string_view MAIL_CONTAINER = "mail_container";
} // namespace CONTAINER_STATE

struct NotifIcon {
    std::string_view tab;
    std::string_view image;
};
inline constexpr NotifIcon NOTIF_ICONS[] = {{INBOX, "notif_mail_icon.png"},
                                            {HELPS, "notif_help_icon.png"},
                                            {REPORTS, "notif_reports_icon.png"},
                                            {NOTICE, "notif_notice_icon.png"},
                                            {NEWS, "notif_blogs_icon.png"}};

/// The game options that remember each tab's notification badge; notices and saved mail have none.
struct NotifBadge {
    std::string_view tab;
    std::string_view count;
    std::string_view show;
};
inline constexpr NotifBadge NOTIF_BADGES[] = {
    {INBOX, "notif_center_inbox_badge_count", "notif_center_inbox_badge_show"},
    {HELPS, "notif_center_helps_badge_count", "notif_center_helps_badge_show"},
    {REPORTS, "notif_center_reports_badge_count", "notif_center_reports_badge_show"},
    {NEWS, "notif_center_news_badge_count", "notif_center_news_badge_show"},
};

/// The server's badge keys of each mailbox, from mailbox 1.
inline constexpr std::string_view kUnreadBadges[] = {"email_unread_inbox", "email_unread_reports", "email_unread_saved",
                                                     "email_unread_notices"};
inline constexpr std::string_view kTotalBadges[] = {"email_total_inbox", "email_total_reports", "email_total_saved",
                                                    "email_total_notices"};

enum class BadgeCategory { COUNT, SHOW, OTHER };

bool IsMailBox(std::string_view tab);
double GetUnreadCount(std::string_view tab);
double GetLocalBadgeCount(std::string_view tab, BadgeCategory category);
void SaveLocalBadgeCount(std::string_view tab, BadgeCategory category, double value);
double GetLastNotifBadgeCount(std::string_view tab);
void SaveLastUnreadCountForNotifBadge(std::string_view tab);
void UpdateNotifBadge(std::string_view tab);
void MarkSeenForNotifBadge(std::string_view tab);
void UpdateAllNotifBadges();
bool ShouldShowNotifBadge();
/// The unread letters, reports and notices that the server counts, for the Mail button of the bottom bar.
double GetUnreadMailCount();

} // namespace veldrane::MailDataUtil
