#pragma once

#include "game/social/mail/MailMessage.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

/// The mail screen's controller: what it shows of a message.
namespace MailData {

/// Whether the mail screen shows.
bool isViewOpen();
/// The name without surrounding blanks and without a leading province prefix ("#12 Name" gives "Name").
std::string trimFrom(std::string_view from);
/// 1 for a report, 2 for a help message, none for a letter.
std::optional<int> isMessageSystem(const MailMessage& message);
std::string getFrom(const MailMessage& message, std::optional<int> system);
std::string getSubject(const MailMessage& message, std::optional<int> system);
std::string getBody(const MailMessage& message, std::optional<int> system);

} // namespace MailData

} // namespace veldrane
