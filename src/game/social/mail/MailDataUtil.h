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

inline constexpr std::string_view NO_MESSAGES = "no_messages";
inline constexpr std::string_view MAIL_LIST = "mail_list";
inline constexpr std::string_view MAIL_CONTAINER = "mail_container";

/// The server's badge keys of each mailbox, from mailbox 1.
inline constexpr std::string_view kUnreadBadges[] = {"email_unread_inbox", "email_unread_reports", "email_unread_saved",
                                                     "email_unread_notices"};
inline constexpr std::string_view kTotalBadges[] = {"email_total_inbox", "email_total_reports", "email_total_saved",
                                                    "email_total_notices"};

enum class BadgeCategory { COUNT, SHOW, OTHER };

std::string_view NotifIcon(std::string_view tab);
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
