#pragma once

#include "base/Markup.h"

#include <optional>
#include <span>
#include <string_view>

namespace veldrane {
struct MailMessage;
}

/// This deployment's mail screen: its tabs and switches, and the sender picture of a mail.
namespace veldrane::MailDataVariant {

/// A report type and the view or document that shows it.
struct TypeEntry {
    int type;
    std::string_view name;
};

/// Report views of this deployment, asked before the screen's own; none here.
inline constexpr std::span<const TypeEntry> EXTRA_REPORT_VIEWS{};

/// Position n is mailbox id n.
inline constexpr std::string_view kMailTabs[] = {"inbox", "reports", "saved", "notice"};
inline constexpr std::string_view DEFAULT_TAB = "inbox";
inline constexpr bool ReplaceCheckboxWithSenderImage = false;
inline constexpr bool MailFooterAlwaysShow = false;
inline constexpr bool MoveComposeButtonToFooter = false;
inline constexpr std::string_view CheckAllImageSrc = "email_delete_selected_icon.png";
inline constexpr std::string_view CancelAllImageSrc = "email_close_icon.png";

/// The sender's avatar box, or none when the message names no avatar the client knows.
std::optional<Markup> GetProfilePictureRML(const MailMessage& message);

} // namespace veldrane::MailDataVariant
