/*
 * Takes the player to the linked account's city. port_over() checks that the player has a
 * credential and that the city may move, fetches the linked accounts if they aren't cached, and
 * then logs in to the linked account or creates one. Either answer ends in
 * takeLinkedAccountToken(), which saves the new token and starts the switch screen with its
 * restart. Each request belongs to an owner, normally the city scene, and isn't made without one.
 */
#include "game/app/accounts/CityPortalController.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/data/User.h"
#include "framework/net/NetController.h"
#include "framework/startup/SelfUpdate.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/app/AccountManager.h"
#include "game/app/accounts/AccountSwitchHooks.h"
#include "game/app/accounts/AccountSwitchManager.h"

namespace veldrane {

std::string clientDataJson() {
    return json::encode(SelfUpdate::getClientData());
}

void takeLinkedAccountToken(const Value& reply, std::string_view text_key) {
    QDAccountManager& accounts = AccountManager::Get();
    const auto credential = accounts.getCachedCredential();
    // The stored address is needed again below, so a token alone isn't enough; on failure the old
    // credential stays and no restart follows.
    if (!credential || !reply.isText() || reply.text().empty()) {
        log::warning("The linked account's answer holds no credential");
        return;
    }
    // Keeps the address and replaces only the token, so that the session after the restart uses
    // the linked account. It has to come before the switch screen, which leads to that restart.
    accounts.saveEmailCredential(credential->emailAddress, reply.text());
    AccountSwitchManager::GetInstance().showAccountSwitchScreen(text_key);
}

void CityPortalController::get_linked_accounts(RequestOwner owner, std::function<void(const Value& reply)> callback) {
    // The callback isn't called in this case, so callers can't rely on getting an answer.
    if (!owner.hasOwner())
        return;
    NetController::GetInstance().netRequest({.controller = "account",
                                             .action = "get_linked_accounts",
                                             .callback =
                                                 [this, callback = std::move(callback)](const Value& reply) {
                                                     // Stored before the callback runs, because the one
                                                     // from port_over() goes straight on to read the
                                                     // cache.
                                                     accountCache = reply;
                                                     if (callback)
                                                         callback(reply);
                                                 },
                                             ._owner = std::move(owner)});
}

void CityPortalController::port_over(RequestOwner owner) {
    // Without a registered account there is nothing to link to, so the popup offers to create one
    // and the port ends here.
    if (!AccountManager::Get().getCachedCredential()) {
        CommonPopups::Message(
            {.title = "qd_account_second_city_title",
             .description = "qd_account_second_city_desc",
             .buttons = {{.text = "qd_account_creation_header", .styleClass = "gold_btn", .callback = [] {
                              AccountManager::Get().loadAccount();
                          }}}});
        return;
    }
    if (!AccountSwitchHooks::GetInstance().canPortLinkedCity()) {
        PageView::LoadModal("portal_confirmation_popup");
        return;
    }
    // Which action a port needs depends on the list of linked accounts, so it waits for the list if need be.
    if (!hasAccountCache()) {
        // The owner is copied into the callback as well, since the step after the list makes a
        // request of its own.
        get_linked_accounts(owner, [this, owner](const Value&) { do_switch_or_create_account(owner); });
        return;
    }
    do_switch_or_create_account(std::move(owner));
}

void CityPortalController::do_switch_or_create_account(RequestOwner owner) {
    // Checked again, because the owner may have gone while the list was being fetched.
    if (!owner.hasOwner())
        return;
    // An empty or absent "user_data" means that no second account exists yet: size 0 creates one,
    // size 1 logs in to it.
    const bool hasLinked = accountCache["user_data"_k].size() > 0;
    const Ref<User> user = User::current();
    // Held as a string that the callback copies, as the answer comes after this method has
    // returned. A missing user gets the text for ascending.
    const std::string text_key = user && user->isPrestigeAccount() ? "restart_text_descend" : "restart_text_ascend";
    NetController::GetInstance().netRequest(
        {.controller = "account",
         .action = hasLinked ? "login_linked_account" : "create_linked_account",
         .params = {{"client", clientDataJson()}},
         .callback = [text_key](const Value& reply) { takeLinkedAccountToken(reply, text_key); },
         ._owner = std::move(owner)});
}

} // namespace veldrane
