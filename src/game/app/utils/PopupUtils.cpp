/*
 * Fills in the default title of error popups and looks up the chat id of the current user.
 */
#include "game/app/utils/PopupUtils.h"

#include "framework/data/User.h"
#include "framework/ui/widgets/CommonPopups.h"

namespace veldrane {

void showErrorPopup(std::string_view message, std::string_view title) {
    CommonPopups::Error({.title = title.empty() ? "error_popup_title" : title, .description = message});
}

namespace GameUtils {

std::optional<std::string> MyChatID() {
    // Without a current user the result is an empty optional.
    const Ref<User> user = User::current();
    return user ? std::optional(user->chat_id()) : std::nullopt;
}

} // namespace GameUtils

} // namespace veldrane
