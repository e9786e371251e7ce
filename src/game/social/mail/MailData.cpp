#include "game/social/mail/MailData.h"

#include "base/NotBuilt.h"
#include "base/Strings.h"

namespace veldrane::MailData {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string trimFrom(std::string_view from) {
    std::string_view name = strings::trim(from);
    if (!name.starts_with('#'))
        return std::string(name);
    std::size_t end = 1;
    while (end < name.size() && isDigit(name[end]))
        ++end;
    const std::size_t digitsEnd = end;
    while (end < name.size() && isBlank(name[end]))
        ++end;
    // A number sign and digits that no blank follows are part of the name.
    if (end == digitsEnd || end == name.size())
        return std::string(name);
    return std::string(name.substr(end));
}

bool isViewOpen() {
    NOT_BUILT("MailData::isViewOpen");
    return false;
}

std::optional<int> isMessageSystem(const MailMessage& /*message*/) {
    NOT_BUILT("MailData::isMessageSystem");
    return std::nullopt;
}

std::string getFrom(const MailMessage& /*message*/, std::optional<int> /*system*/) {
    NOT_BUILT("MailData::getFrom");
    return {};
}

std::string getSubject(const MailMessage& /*message*/, std::optional<int> /*system*/) {
    NOT_BUILT("MailData::getSubject");
    return {};
}

std::string getBody(const MailMessage& /*message*/, std::optional<int> /*system*/) {
    NOT_BUILT("MailData::getBody");
    return {};
}

} // namespace veldrane::MailData
